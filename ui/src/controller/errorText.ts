// The text of a failure as the page shows it: a rejected call carries the core's text.
export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));
