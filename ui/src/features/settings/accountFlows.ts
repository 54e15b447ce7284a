// The settings screen's account flows (backup export and import, reset): not offered yet.
import type { ActionResult, FlowsPort } from '../../controller/contracts';

const notYet = async (): Promise<ActionResult> => ({ ok: false, message: '' });

export const accountFlows: Pick<FlowsPort, 'exportBackup' | 'importBackup' | 'resetAccount'> = {
  exportBackup: notYet,
  importBackup: notYet,
  resetAccount: notYet,
};
