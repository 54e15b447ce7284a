import { describe, expect, it } from 'vitest';
import { isPictureSource, MAX_DATA_PICTURE_CHARS } from './pictureSource';

describe('isPictureSource', () => {
  it.each([
    ['a base64 data picture', 'data:image/png;base64,iVBORw0KGgo=', true],
    ['a data picture in capitals', 'DATA:IMAGE/gif;base64,R0lG', true],
    ['an https picture', 'https://upload.wikimedia.org/a/cat.png', true],
    ['an https picture on a public address', 'https://93.184.216.34/p.png', true],
    ['an address next to a private range', 'https://172.32.0.1/p.png', true],
    ['just below carrier-grade NAT', 'https://100.63.255.255/p.png', true],
    ['just above carrier-grade NAT', 'https://100.128.0.1/p.png', true],
    ['just above the benchmarking block', 'https://198.20.0.1/p.png', true],
    ['a public IPv6 address', 'https://[2001:db8::1]/p.png', true],
    ['a name that merely contains localhost', 'https://localhost.example.com/p.png', true],
    ['plain http', 'http://pics.example.com/p.png', false],
    ['other data', 'data:text/html;base64,PGI+', false],
    ['javascript', 'javascript:alert(1)', false],
    ['a file address', 'file:///etc/passwd', false],
    ['not an address', 'cat.png', false],
    ['loopback over http', 'http://127.0.0.1:8080/p.png', false],
    ['loopback', 'https://127.0.0.1/p.png', false],
    ['the rest of the loopback block', 'https://127.45.6.7/p.png', false],
    ['loopback as one number', 'https://2130706433/p.png', false],
    ['loopback in hex', 'https://0x7f.0.0.1/p.png', false],
    ['loopback shortened', 'https://127.1/p.png', false],
    ['the unspecified address', 'https://0.0.0.0/p.png', false],
    ['10/8', 'https://10.1.2.3/p.png', false],
    ['172.16/12, low end', 'https://172.16.0.1/p.png', false],
    ['172.16/12, high end', 'https://172.31.255.255/p.png', false],
    ['192.168/16', 'https://192.168.1.1/p.png', false],
    ['link-local', 'https://169.254.169.254/latest/meta-data', false],
    ['carrier-grade NAT, low end', 'https://100.64.0.1/p.png', false],
    ['carrier-grade NAT, high end', 'https://100.127.255.254/p.png', false],
    ['benchmarking, low end', 'https://198.18.0.1/p.png', false],
    ['benchmarking, high end', 'https://198.19.255.255/p.png', false],
    ['IPv4-mapped carrier-grade NAT', 'https://[::ffff:100.100.1.1]/p.png', false],
    ['localhost', 'https://localhost/p.png', false],
    ['localhost in capitals with a port', 'https://LOCALHOST:3000/p.png', false],
    ['localhost with a trailing dot', 'https://localhost./p.png', false],
    ['a name under localhost', 'https://app.localhost/p.png', false],
    ['IPv6 loopback', 'https://[::1]/p.png', false],
    ['IPv6 loopback written out', 'https://[0:0:0:0:0:0:0:1]/p.png', false],
    ['IPv6 unspecified', 'https://[::]/p.png', false],
    ['IPv6 unique local', 'https://[fd12:3456::1]/p.png', false],
    ['IPv6 unique local, fc00', 'https://[fc00::1]/p.png', false],
    ['IPv6 link-local', 'https://[fe80::1]/p.png', false],
    ['IPv6 link-local, top of the block', 'https://[febf::1]/p.png', false],
    ['IPv4-mapped loopback', 'https://[::ffff:127.0.0.1]/p.png', false],
    ['IPv4-mapped private, hex form', 'https://[::ffff:c0a8:101]/p.png', false],
    ['IPv4-compatible loopback', 'https://[::127.0.0.1]/p.png', false],
    ['credentials in front of a loopback host', 'https://user:pw@127.0.0.1/p.png', false],
  ])('%s', (_name, src, expected) => {
    expect(isPictureSource(src)).toBe(expected);
  });

  it('lets a mapped public address through', () => {
    expect(isPictureSource('https://[::ffff:93.184.216.34]/p.png')).toBe(true);
  });

  it('keeps a data picture up to its bound and refuses one character more', () => {
    const head = 'data:image/png;base64,';
    const atBound = head + 'A'.repeat(MAX_DATA_PICTURE_CHARS - head.length);
    expect(isPictureSource(atBound)).toBe(true);
    expect(isPictureSource(`${atBound}A`)).toBe(false);
  });
});
