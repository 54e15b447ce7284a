// The port of the onboarding submit, the backup and the account reset.
import type { ActionResult, ControllerApi } from './controllerApi';
import type { OnboardingForm } from './onboarding';

export interface FlowsPort {
  submitOnboarding(api: ControllerApi, form: OnboardingForm): Promise<{ error: string | null; notice: string | null }>;
  exportBackup(api: ControllerApi): Promise<ActionResult>;
  importBackup(api: ControllerApi, file: File): Promise<ActionResult>;
  resetAccount(api: ControllerApi): Promise<ActionResult>;
}
