export { default as Onboarding } from './OnboardingPlaceholder';
export { submitOnboarding } from './onboardingSubmit';
