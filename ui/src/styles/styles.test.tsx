import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act } from 'react';
import { describe, expect, it } from 'vitest';
import { CompanionAvatar } from '../avatar/CompanionAvatar';
import { UI_EMOTIONS } from '../types/emotions';
import { deriveEvolution } from '../avatar/evolution';
import { avatarMotionSet } from '../avatar/motion';
import { newTestRoot } from '../testing/render';

const css = readFileSync(join(__dirname, 'index.css'), 'utf8');
const fonts = readFileSync(join(__dirname, 'fonts.css'), 'utf8');

const hasSelector = (cls: string) => new RegExp(`\\.${cls.replace(/[-]/g, '\\-')}(?![\\w-])`).test(css);
const keyframes = new Set(Array.from(css.matchAll(/@keyframes\s+([\w-]+)/g), (m) => m[1]));

function reducedMotionBlock(): string {
  const start = css.indexOf('@media (prefers-reduced-motion: reduce)');
  return css.slice(start);
}

// Every class the avatar can put on an element: the drawn ones over emotions, activities and
// the lowest and highest ornament tiers, plus every motion variant and lamp and ear mode.
function avatarClasses(): Set<string> {
  const view = newTestRoot();
  const seen = new Set<string>();
  for (const tier of [0, 12]) {
    const evolution = deriveEvolution({ level: tier * 5 + 1, createdAt: `t${tier}`, userName: 'u', companionName: 'c' }).visual;
    for (const activityState of ['idle', 'feeding', 'resting']) {
      for (const emotion of UI_EMOTIONS) {
        act(() => view.root.render(<CompanionAvatar emotion={emotion} activityState={activityState} evolution={evolution} />));
        view.container.querySelectorAll('[class]').forEach((el) => el.classList.forEach((c) => seen.add(c)));
      }
    }
  }
  view.remove();
  for (const emotion of UI_EMOTIONS) {
    for (const variant of avatarMotionSet(emotion, 12)) if (variant.motionClass) seen.add(variant.motionClass);
  }
  for (const mode of ['idle', 'talk', 'think', 'alert', 'sleepy', 'sad', 'party']) {
    seen.add(`poddo-lamp-${mode}`);
    seen.add(`poddo-glow-${mode}`);
  }
  for (const mode of ['idle', 'perk', 'wiggle', 'think', 'alert', 'droop']) seen.add(`poddo-ear-${mode}`);
  for (let i = 1; i <= 3; i += 1) seen.add(`poddo-tier-aura-${i}`);
  for (let i = 1; i <= 5; i += 1) seen.add(`poddo-tier-motion-${i}`);
  return seen;
}

describe('style sheet', () => {
  it('defines every class the avatar uses', () => {
    // "relative" is a utility; the idle glow uses the default glow variables.
    const missing = Array.from(avatarClasses()).filter((c) => !['relative', 'poddo-glow-idle'].includes(c) && !hasSelector(c));
    expect(missing).toEqual([]);
  });

  it('defines the classes the controller and the panels put on elements', () => {
    const classes = [
      'poddo-spin', 'poddo-show', 'poddo-dance-lg', 'poddo-sing-lg', 'poddo-dance', 'poddo-sing',
      'poddo-idle-zigzag', 'poddo-idle-diagonal', 'poddo-idle-bounce', 'poddo-idle-tilt', 'poddo-idle-orbit',
      'poddo-feed', 'poddo-rest', 'poddo-float', 'poddo-panel-enter',
      'kivoro-no-select', 'kivoro-character-hitbox', 'compact-quick-input',
      'kivoro-cursor-spark', 'kivoro-cursor-spark-ring', 'kivoro-cursor-spark-star', 'kivoro-cursor-spark-pulse',
      'kivoro-cursor-spark-comet',
    ];
    expect(classes.filter((c) => !hasSelector(c))).toEqual([]);
  });

  it('has keyframes for every animation it names', () => {
    const named = new Set<string>();
    for (const m of css.matchAll(/(?:animation|--kivoro-motion)\s*:\s*([^;]+);/g)) {
      for (const part of m[1].split(',')) {
        const name = part.trim().split(/\s+/)[0];
        if (/^[a-z][\w-]*$/.test(name) && name !== 'none') named.add(name);
      }
    }
    for (const m of css.matchAll(/animation-name\s*:\s*([\w-]+)/g)) named.add(m[1]);
    expect(named.size).toBeGreaterThan(40);
    expect(Array.from(named).filter((n) => !keyframes.has(n))).toEqual([]);
  });

  it('stops the decorative motions for reduced motion and keeps the activity ones', () => {
    const block = reducedMotionBlock();
    const stopped = [
      'poddo-float', 'poddo-glow', 'poddo-panel-enter', 'poddo-dance', 'poddo-sing', 'poddo-dance-lg', 'poddo-sing-lg',
      'poddo-spin', 'poddo-show', 'poddo-idle-zigzag', 'poddo-idle-diagonal', 'poddo-idle-bounce', 'poddo-idle-tilt',
      'poddo-idle-orbit', 'poddo-tier-shell', 'poddo-tier-crest', 'poddo-tier-gem', 'poddo-tier-orbit-dot', 'poddo-tier-wave',
      'poddo-tier-glide', 'poddo-tier-burst', 'poddo-tier-prism', 'poddo-tier-chaos', 'poddo-lamp-core', 'poddo-lamp-halo',
      'poddo-ear',
    ];
    for (const cls of stopped) expect(block, cls).toMatch(new RegExp(`\\.${cls}[,\\s{]`));
    for (const cls of ['poddo-feed', 'poddo-rest', 'poddo-mouth-chew', 'poddo-crumb', 'poddo-zzz', 'poddo-evo-ring', 'kivoro-cursor-spark']) {
      expect(block, cls).not.toMatch(new RegExp(`\\.${cls}(?![\\w-])`));
    }
  });

  it('scales the tier motions and the lamp by the avatar variables', () => {
    expect(css).toMatch(/\.poddo-tier-motion-5\s*{\s*animation: poddo-tier-motion-5 calc\(1\.08s \/ var\(--kivoro-tier-intensity, 1\)\)/);
    // Each halo runs slower than its core.
    for (const [mode, factor] of [['idle', 1.35], ['talk', 1.2], ['think', 1.45], ['alert', 1.05], ['sleepy', 1.5], ['party', 1.35]] as const) {
      expect(css).toContain(`animation: poddo-lamp-halo-${mode} calc(var(--kivoro-lamp-speed`);
      expect(css).toMatch(new RegExp(`poddo-lamp-halo-${mode} calc\\(var\\(--kivoro-lamp-speed, [\\d.]+s\\) \\* ${factor}\\)`));
    }
  });

  it('bundles the Sora weights and loads nothing from the network', () => {
    for (const weight of [400, 500, 600, 700, 800]) {
      expect(fonts).toContain(`font-weight: ${weight};`);
      expect(fonts).toContain(`@fontsource/sora/files/sora-latin-${weight}-normal.woff2`);
    }
    expect(fonts.match(/font-display: swap;/g)).toHaveLength(10);
    for (const sheet of [css, fonts]) expect(sheet).not.toMatch(/https?:\/\//);
    expect(css).toMatch(/font-family: Sora, 'Avenir Next', 'Segoe UI', 'Kivoro Emoji', sans-serif, 'Noto Color Emoji';/);
  });

  it('uses nothing the Chromium 102 web view lacks', () => {
    const rules = css.replace(/\/\*[\s\S]*?\*\//g, '');
    for (const feature of [':has(', 'color-mix(', 'oklch(', 'oklab(', '@container', 'dvh', 'svh', 'lvh', '@property']) {
      expect(rules, feature).not.toContain(feature);
    }
    // Separate transform properties arrived in Chromium 104.
    expect(rules).not.toMatch(/(^|[;{\s])(translate|rotate|scale)\s*:/m);
  });
});
