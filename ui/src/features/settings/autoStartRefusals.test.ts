import { describe, expect, it } from 'vitest';
import { AUTO_START_FAILED, autoStartRefusal } from './autoStartRefusals';

// The refusals the core and the shell write (src/lib/window/autostart.cpp), with paths in them.
const CORE_REFUSALS = [
  'launch at login starts an installed Kivoro (its package, or an unpacked release), and this copy runs from the build folder /home/rina/src/kivoro/build',
  'launch at login cannot start a program whose path holds a control character (a line break, a tab or another): /home/rina/x\\nExec=/bin/false/kivoro',
  "launch at login needs the program's path in UTF-8, and /home/rina/caf\uFFFD/kivoro is not",
  'cannot find the program file /home/rina/Apps/kivoro/kivoro',
  'HOME is not set',
  'cannot create /home/rina/.config/autostart: Permission denied',
  'cannot write /home/rina/.config/autostart/com.kivoro.desktop.desktop',
  'cannot remove /home/rina/.config/autostart/com.kivoro.desktop.desktop: Permission denied',
];

describe('auto start refusals', () => {
  it('give each refusal of the core its own words in both languages, without its paths', () => {
    for (const refusal of CORE_REFUSALS) {
      const text = autoStartRefusal(refusal);
      expect(text, refusal).not.toBe(AUTO_START_FAILED);
      expect(text.en).not.toBe(text.id);
      for (const words of [text.en, text.id]) expect(words).not.toContain('/home/rina');
    }
    const distinct = new Set(CORE_REFUSALS.slice(0, 5).map((r) => autoStartRefusal(r)));
    expect(distinct.size).toBe(5);
  });

  it.each(['', 'not available', '<img src=x onerror=alert(1)> at /tmp/x', 'Build Folder'])('give anything else the general text: %j', (refusal) => {
    expect(autoStartRefusal(refusal)).toBe(AUTO_START_FAILED);
  });
});
