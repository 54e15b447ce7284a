export { default as Onboarding } from './OnboardingScreen';
export { submitOnboarding, submitOnboardingWith } from './onboardingSubmit';
