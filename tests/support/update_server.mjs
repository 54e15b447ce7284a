// A loopback update server for tests: the feed at /latest.json and one archive, signed with a
// minisign key made on the spot ("ED": Ed25519 over the BLAKE2b-512 hash of the archive).
import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import http from 'node:http';

function rawPublicKey(publicKey) {
  return publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
}

// The release archive's name, which the signature's trusted comment carries.
export function releaseArchiveName(version, arch = 'x86_64') {
  return `kivoro_${version}_${arch}.tar.gz`;
}

export function makeMinisignKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const id = randomBytes(8);
  const line = Buffer.concat([Buffer.from('Ed'), id, rawPublicKey(publicKey)]).toString('base64');
  const setting = Buffer.from(`untrusted comment: minisign public key\n${line}\n`).toString('base64');
  // Signs `data` as the release archive of `version`, as minisign does for that file.
  const signFile = (data, version) => {
    const hash = createHash('blake2b512').update(data).digest();
    const signature = sign(null, hash, privateKey);
    const comment = `timestamp:1\tfile:${releaseArchiveName(version)}\thashed`;
    const global = sign(null, Buffer.concat([signature, Buffer.from(comment)]), privateKey);
    const sigLine = Buffer.concat([Buffer.from('ED'), id, signature]).toString('base64');
    const text = `untrusted comment: signature\n${sigLine}\ntrusted comment: ${comment}\n${global.toString('base64')}\n`;
    return Buffer.from(text).toString('base64');
  };
  return { setting, signFile };
}

// Serves `state.archive` (bytes) with `state.signature` for version `state.version`; `requests`
// lists the paths asked for. With `state.feedHangs` the feed never answers; with
// `state.trickle` the archive comes at one byte a second (`sentBytes()` counts them).
export function startUpdateServer(state) {
  const requests = [];
  let sentBytes = 0;
  const timers = new Set();
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    const base = `http://127.0.0.1:${server.address().port}`;
    if (req.url.startsWith('/latest.json')) {
      if (state.feedHangs) return;
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify({
        version: state.version,
        notes: 'test update',
        pub_date: '2026-01-01T00:00:00Z',
        platforms: { 'linux-x86_64': { url: `${base}/kivoro.tar.gz`, signature: state.signature } },
      }));
      return;
    }
    if (req.url === '/kivoro.tar.gz') {
      res.setHeader('Content-Type', 'application/gzip');
      if (!state.trickle) {
        res.end(state.archive);
        return;
      }
      res.setHeader('Content-Length', state.archive.length);
      res.flushHeaders();
      let at = 0;
      const timer = setInterval(() => {
        if (at >= state.archive.length || res.destroyed) {
          clearInterval(timer);
          timers.delete(timer);
          res.end();
          return;
        }
        res.write(state.archive.subarray(at, at + 1));
        at += 1;
        sentBytes += 1;
      }, 1000);
      timers.add(timer);
      return;
    }
    res.statusCode = 404;
    res.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    sentBytes: () => sentBytes,
    close: () => new Promise((done) => {
      for (const timer of timers) clearInterval(timer);
      server.close(done);
      server.closeAllConnections();
    }),
  })));
}
