// Text helpers every layer uses.

// The first `count` characters, counted as code points so an emoji is never cut in half.
export function takeChars(text: string, count: number): string {
  const chars = Array.from(text);
  return chars.length <= count ? text : chars.slice(0, count).join('');
}
