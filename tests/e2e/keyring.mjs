// A D-Bus session with an unlocked gnome-keyring (a real Secret Service for the credential store).
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

import { sleep, waitFor } from './harness.mjs';

// Starts the bus and the keyring with HOME in `home`; stop() ends both (the group we started).
export async function startKeyring(home) {
  const addressFile = path.join(home, 'bus-address');
  const script = `printf '%s\\n' "$DBUS_SESSION_BUS_ADDRESS" > "${addressFile}"; printf 'test-password' | gnome-keyring-daemon --foreground --unlock --components=secrets`;
  const child = spawn('dbus-run-session', ['--', 'sh', '-c', script], {
    env: { PATH: process.env.PATH, HOME: home, XDG_RUNTIME_DIR: home, XDG_DATA_HOME: path.join(home, '.local', 'share') },
    stdio: 'ignore',
    detached: true,
  });
  const address = await waitFor('the session bus', () => existsSync(addressFile) && readFileSync(addressFile, 'utf8').trim(), 10000);
  return {
    address,
    stop: async () => {
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {}
      await sleep(200);
    },
  };
}
