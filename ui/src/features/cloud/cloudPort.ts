// The cloud: not configured, so nothing is pulled and no usage event leaves.
import type { CloudPort } from '../../controller/contracts';

export const cloudPort: CloudPort = {
  isConfigured: () => false,
  pullState: async () => null,
  sendUsageEvent: () => {},
};
