// @vitest-environment node
// Every class the markup names has a rule in the built style sheet: a utility Tailwind does not
// generate (an opacity step it lacks, a misspelt colour) leaves the element unstyled, silently.
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import postcss from 'postcss';
import tailwindcss, { type Config } from 'tailwindcss';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const SRC = join(__dirname, '..');

// Classes that only mark elements for scripts, tests or a parent's selector, on purpose.
const HOOKS = new Set(['group', 'kivoro-thread']);

// Utility roots Tailwind knows, for strings outside a className (tables, helpers): a string all
// of whose words start with one of these (after variants) is taken for a class list.
const UTILITY =
  /^-?(bg|text|border|from|via|to|p[xytrbl]?|m[xytrbl]?|w|h|size|min-w|min-h|max-w|max-h|gap(-[xy])?|space-[xy]|rounded(-[trblse]{1,2})?|shadow|opacity|z|inset(-[xy])?|top|left|right|bottom|grid-cols|grid-rows|col-span|row-span|flex|items|justify|font|leading|tracking|ring(-offset)?|translate-[xy]|scale(-[xy])?|rotate|duration|ease|delay|animate|overflow(-[xy])?|overscroll|whitespace|cursor|select|pointer-events|backdrop|blur|placeholder|outline|divide(-[xy])?|object|aspect|order|self|place|content|fill|stroke|shrink|grow|basis|line-clamp|accent|caret|decoration|underline-offset|list|break|transition|origin|skew-[xy]|drop-shadow|brightness|contrast|saturate|grayscale|invert|sepia|hue-rotate|touch|snap|scroll-[mp][xytrbl]?|indent|align|columns)(-|$)/;
const BARE = new Set([
  'absolute', 'relative', 'fixed', 'sticky', 'static', 'block', 'inline', 'inline-block', 'inline-flex', 'flex', 'grid', 'hidden',
  'truncate', 'italic', 'underline', 'uppercase', 'lowercase', 'capitalize', 'shadow', 'rounded', 'border', 'grow', 'shrink',
  'transition', 'invisible', 'visible', 'contents', 'isolate', 'antialiased',
]);

const isVariantOrUtility = (token: string): boolean => {
  const base = token.replace(/^!/, '').split(':').at(-1) ?? '';
  return BARE.has(base) || UTILITY.test(base);
};

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

// The words of a string literal or of a template's text chunks; a word touching an
// interpolation is only part of a class and is left out.
function words(node: ts.Node): string[] {
  if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) return node.text.split(/\s+/).filter(Boolean);
  if (!ts.isTemplateExpression(node)) return [];
  const chunks = [node.head.text, ...node.templateSpans.map((s) => s.literal.text)];
  return chunks.flatMap((chunk, i) => {
    const list = chunk.split(/\s+/);
    if (i > 0 && !/^\s/.test(chunk)) list.shift();
    if (i < chunks.length - 1 && !/\s$/.test(chunk)) list.pop();
    return list.filter(Boolean);
  });
}

const isClassName = (name: string) => /class/i.test(name);
const EQUALITY = new Set([
  ts.SyntaxKind.EqualsEqualsEqualsToken,
  ts.SyntaxKind.ExclamationEqualsEqualsToken,
  ts.SyntaxKind.EqualsEqualsToken,
  ts.SyntaxKind.ExclamationEqualsToken,
]);

// {token, where} for every class the sources name: every word of a className attribute (and of
// the strings inside its expression), of a binding or property named like a class, and of any
// string made only of utility-looking words.
function namedClasses(): Array<{ token: string; where: string }> {
  const found: Array<{ token: string; where: string }> = [];
  for (const file of sourceFiles(SRC)) {
    const text = readFileSync(file, 'utf8');
    const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true, file.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
    const visit = (node: ts.Node, inClass: boolean) => {
      let classContext = inClass;
      // `tab === 'friends' ? 'bg-sky-500/20' : ...`: the compared value is no class.
      if (ts.isBinaryExpression(node) && EQUALITY.has(node.operatorToken.kind)) classContext = false;
      if (ts.isJsxAttribute(node) && isClassName(node.name.getText(source))) classContext = true;
      if ((ts.isVariableDeclaration(node) || ts.isPropertyAssignment(node)) && node.name && isClassName(node.name.getText(source))) classContext = true;
      const list = words(node);
      // A lone plain word ("right", "text") outside a className is an ordinary string.
      const looksLikeClasses = list.every(isVariantOrUtility) && (list.length > 1 || /[\d/:[]/.test(list[0] ?? ''));
      if (list.length > 0 && (classContext || looksLikeClasses)) {
        const line = source.getLineAndCharacterOfPosition(node.getStart(source)).line + 1;
        for (const token of list) found.push({ token, where: `${relative(SRC, file)}:${line}` });
      }
      ts.forEachChild(node, (child) => visit(child, classContext));
    };
    visit(source, false);
  }
  return found;
}

// Class names of every selector of a style sheet, unescaped.
function selectorClasses(css: string): Set<string> {
  const names = new Set<string>();
  const unescape = (s: string) =>
    s.replace(/\\([0-9a-fA-F]{1,6}) ?|\\(.)/g, (_, hex: string | undefined, ch: string | undefined) => (hex ? String.fromCodePoint(parseInt(hex, 16)) : ch ?? ''));
  postcss.parse(css).walkRules((rule) => {
    for (const m of rule.selector.matchAll(/\.((?:\\[0-9a-fA-F]{1,6} ?|\\.|[\w-])+)/g)) names.add(unescape(m[1]));
  });
  return names;
}

async function builtCss(): Promise<string> {
  const input = readFileSync(join(SRC, 'styles', 'index.css'), 'utf8').replace(/@import[^;]*;/g, '');
  const project = (await import(/* @vite-ignore */ join(SRC, '..', 'tailwind.config.js'))) as { default: Config };
  const config = { ...project.default, content: sourceFiles(SRC).concat(join(SRC, '..', 'index.html')) };
  const result = await postcss([tailwindcss(config)]).process(input, { from: undefined });
  return result.css;
}

describe('class names in the markup', () => {
  it('each has a rule in the built style sheet', async () => {
    const defined = selectorClasses(await builtCss());
    const named = namedClasses();
    // The collection itself works: it sees the panel's card and the quick-chat field.
    expect(named.map((n) => n.token)).toEqual(expect.arrayContaining(['rounded-3xl', 'compact-quick-input']));
    const missing = named.filter((n) => !defined.has(n.token.replace(/^!/, '')) && !HOOKS.has(n.token)).map((n) => `${n.token} (${n.where})`);
    expect([...new Set(missing)]).toEqual([]);
  }, 60_000);

  it('a utility Tailwind does not generate is found', () => {
    const css = '.bg-slate-950\\/90 { color: red } .hover\\:bg-white\\/20:hover { color: red } .w-\\[180px\\] { width: 180px }';
    const defined = selectorClasses(css);
    expect(['bg-slate-950/90', 'hover:bg-white/20', 'w-[180px]'].every((c) => defined.has(c))).toBe(true);
    expect(defined.has('bg-slate-950/97')).toBe(false);
  });
});
