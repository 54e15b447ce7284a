// A CSS transform list read as its functions, for the motion sampler and the motion split.

export interface TransformFunction {
  // Lower case, as CSS matches it.
  name: string;
  // What stands between the function's parentheses.
  args: string;
  // The function as written.
  text: string;
}

// The functions of a transform list, in order; null when the text is anything else (an empty
// list or "none" has no functions).
export function transformFunctions(value: string): TransformFunction[] | null {
  const text = value.trim();
  if (text === '' || text === 'none') return [];
  const out: TransformFunction[] = [];
  let i = 0;
  while (i < text.length) {
    const name = /^[a-zA-Z][a-zA-Z0-9-]*\(/.exec(text.slice(i));
    if (!name) return null;
    const open = i + name[0].length - 1;
    let depth = 0;
    let close = -1;
    for (let j = open; j < text.length && close < 0; j++) {
      if (text[j] === '(') depth++;
      else if (text[j] === ')' && --depth === 0) close = j;
    }
    if (close < 0) return null;
    out.push({ name: text.slice(i, open).toLowerCase(), args: text.slice(open + 1, close), text: text.slice(i, close + 1) });
    i = close + 1;
    while (i < text.length && /\s/.test(text[i])) i++;
  }
  return out;
}
