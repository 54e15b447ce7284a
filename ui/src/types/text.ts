// Text helpers every layer uses.

// The first `count` characters, counted as code points so an emoji is never cut in half; only
// the part kept is walked, so a huge text costs no more than a short one.
export function takeChars(text: string, count: number): string {
  if (text.length <= count) return text;
  let end = 0;
  for (let n = 0; n < count && end < text.length; n += 1) end += (text.codePointAt(end) ?? 0) > 0xffff ? 2 : 1;
  return text.slice(0, end);
}
