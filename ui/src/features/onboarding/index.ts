export { default as Onboarding } from './OnboardingScreen';
export { submitOnboarding } from './onboardingSubmit';
