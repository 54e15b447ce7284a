import { describe, expect, it } from 'vitest';
import { defaultAppConfig } from '../../types/defaults';
import { preferencesArgs } from '../../types/preferences';
import type { AppConfig } from '../../types/records';
import { backupFileName } from './accountFlows';
import { deviceChoice } from './settingsTexts';

describe('settings mapping', () => {
  it('a device choice of the system default is none', () => {
    expect(['', ' default ', 'communications', ' mic-7 '].map(deviceChoice)).toEqual([null, null, null, 'mic-7']);
  });

  it('each changed preference reaches update_preferences with the other thirteen kept', () => {
    const base: AppConfig = { ...defaultAppConfig(), language: 'en', user_name: 'Ana' };
    const changes: Array<[Partial<AppConfig>, Record<string, unknown>]> = [
      [{ personality_style: 'heart' }, { personalityStyle: 'heart' }],
      [{ output_volume: 7 }, { outputVolume: 1 }],
      [{ speech_rate: 0.1 }, { speechRate: 0.75 }],
      [{ user_name: null }, { userName: '' }],
      [{ mic_input_device_id: deviceChoice('default') }, { micInputDeviceId: null }],
      [{ auto_start: true }, { autoStart: true }],
    ];
    const before = preferencesArgs(base);
    for (const [change, expected] of changes) expect(preferencesArgs({ ...base, ...change })).toEqual({ ...before, ...expected });
  });

  it('names the backup file by the local date and time', () => {
    expect(backupFileName(new Date(2031, 0, 2, 3, 4, 5))).toBe('kivoro-backup-20310102-030405.kivoro');
  });
});
