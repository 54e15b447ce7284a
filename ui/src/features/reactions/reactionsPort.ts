// The pet's own reactions and performances: silent until their flows land.
import type { ReactionsPort } from '../../controller/contracts';

const nothing = () => {};

export const reactionsPort: ReactionsPort = {
  onInteraction: nothing,
  onTap: nothing,
  onDrag: nothing,
  onPetAction: async () => {},
  startPerformance: nothing,
  stopPerformance: nothing,
  isPerforming: () => false,
  stopAll: nothing,
};
