import { afterEach, describe, expect, it, vi } from 'vitest';
import { isShellPresent, shell, type KivoroShell } from './shell';

const fakeShell = (): KivoroShell => ({
  invoke: vi.fn(async () => undefined) as KivoroShell['invoke'],
  listen: vi.fn(async () => () => {}),
});

function inject(value: unknown) {
  (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__ = value;
}

afterEach(() => {
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
});

describe('isShellPresent', () => {
  it.each<{ label: string; value: unknown; expected: boolean }>([
    { label: 'the injected api', value: fakeShell(), expected: true },
    { label: 'null', value: null, expected: false },
    { label: 'an object without invoke', value: { listen: () => Promise.resolve(() => {}) }, expected: false },
    { label: 'a function', value: () => undefined, expected: false },
    { label: 'a string', value: 'shell', expected: false },
  ])('$label -> $expected', ({ value, expected }) => {
    inject(value);
    expect(isShellPresent()).toBe(expected);
    expect(shell() !== null).toBe(expected);
  });

  it('is false when nothing was injected', () => {
    expect('__KIVORO_SHELL__' in window).toBe(false);
    expect(isShellPresent()).toBe(false);
    expect(shell()).toBeNull();
  });

  it('answers synchronously and sees an api injected later', () => {
    expect(isShellPresent()).toBe(false);
    const api = fakeShell();
    inject(api);
    expect(isShellPresent()).toBe(true);
    expect(shell()).toBe(api);
  });

  it('is false outside a page', () => {
    vi.stubGlobal('window', undefined);
    try {
      expect(isShellPresent()).toBe(false);
      expect(shell()).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
