// Serves the built web UI on 127.0.0.1 for browser-mode tests, plus one test-only module: the
// browser-mode engine bundled on the fly, so a test can call the engine inside the same page
// (same origin, same storage) where the UI has no control for something yet.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..', '..');
export const uiRequire = createRequire(path.join(root, 'ui', 'package.json'));

export const ENGINE_PROBE_PATH = '/__engine_probe__.js';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
};

async function bundleEngine() {
  const esbuild = uiRequire('esbuild');
  const result = await esbuild.build({
    entryPoints: [path.join(root, 'ui', 'src', 'engine', 'index.ts')],
    bundle: true,
    format: 'esm',
    target: 'chrome102',
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0].text;
}

// Resolves {url, close}. Paths outside the served folder are refused.
export async function servePage(distDir) {
  const probe = await bundleEngine();
  const base = path.resolve(distDir);
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    if (url.pathname === ENGINE_PROBE_PATH) {
      res.writeHead(200, { 'content-type': TYPES['.js'] });
      res.end(probe);
      return;
    }
    const rel = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname).replace(/^\/+/, '');
    const file = path.resolve(base, rel);
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(() => resolve());
      }),
  };
}
