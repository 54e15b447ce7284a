// The one picture rule, as a reply and a friend's message meet it.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ActiveFriendThread } from '../../controller/contracts';
import { newTestRoot, type TestRoot } from '../../testing/render';
import type { ChatMessage } from '../../types/records';
import { FriendThread } from './FriendThread';
import { MessageList } from './MessageList';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
// Elements that reuse each other: tiny as text, huge once drawn.
const NESTED_SVG = `data:image/svg+xml;base64,${btoa('<svg xmlns="http://www.w3.org/2000/svg"><g id="a"><use href="#b"/></g></svg>')}`;

// [case, address, drawn, found in a message's text]; the text finder takes a data address only
// with ";base64," right after its type, so the other spellings reach the rule as an attachment's
// preview only.
const CASES: [string, string, boolean, boolean][] = [
  ['png data', PNG, true, true],
  ['jpeg data', 'data:image/jpeg;base64,/9j/4AAQ', true, true],
  ['gif data', 'data:image/gif;base64,R0lGODlh', true, true],
  ['webp data', 'data:image/webp;base64,UklGRg==', true, true],
  ['data in capitals', 'DATA:IMAGE/PNG;base64,iVBORw0KGgo=', true, true],
  ['data with a parameter before base64', 'data:image/jpeg;name=cat.jpg;base64,/9j/4AAQ', true, false],
  ['an https picture', 'https://upload.wikimedia.org/a/cat.png', true, true],
  ['svg data', NESTED_SVG, false, true],
  ['svg data in capitals', 'data:IMAGE/SVG+XML;base64,PHN2Zz4=', false, true],
  ['svg data calling itself png in a parameter', 'data:image/svg+xml;type=image/png;base64,PHN2Zz4=', false, false],
  ['svg data without base64', 'data:image/svg+xml,<svg/>', false, false],
  ['a type that only starts like png', 'data:image/pngx;base64,iVBORw0KGgo=', false, true],
  ['bmp data', 'data:image/bmp;base64,Qk0=', false, true],
  ['html data', 'data:text/html;base64,PGI+', false, false],
  ['plain http', 'http://pics.example.com/p.png', false, true],
  ['javascript', 'javascript:alert(1)//.png', false, false],
];

let root: TestRoot;
beforeEach(() => {
  root = newTestRoot();
});
afterEach(() => root.remove());

function reply(content: string): ChatMessage {
  return { id: 7, role: 'assistant', content, emotion: 'happy', created_at: '2030-01-01T10:00:00Z' };
}

function showReply(content: string) {
  act(() => root.root.render(<MessageList messages={[reply(content)]} language="en" userLabel="You" petName="Kivoro" thinking={false} showNotice={() => {}} />));
}

function showFriendMessage(text: string, preview: string | null) {
  const thread: ActiveFriendThread = {
    id: 2,
    friend: { user_id: 2, user_name: 'Anna' } as ActiveFriendThread['friend'],
    loading: false,
    messages: [
      {
        id: 1,
        sender_user_id: 2,
        message_text: text,
        attachments: preview === null ? [] : [{ id: 'f1', name: 'pic', kind: 'image', size_bytes: 10, preview_image_data_url: preview }],
        created_at: '2030-01-01T10:00:00Z',
      },
    ],
  };
  act(() => root.root.render(<FriendThread thread={thread} language="en" myUserId={1} showNotice={() => {}} />));
}

const pictures = () => Array.from(root.container.querySelectorAll('img')).map((img) => img.getAttribute('src'));
const alternatives = () => Array.from(root.container.querySelectorAll('[data-testid="kivoro-picture-alt"]')).map((e) => e.textContent);

describe.each([
  ['a reply', (address: string) => showReply(`Here you go ${address} enjoy`), 'search result', true],
  ['a friend message', (address: string) => showFriendMessage(`look ${address} here`, null), 'search result', true],
  ['a friend attachment', (address: string) => showFriendMessage('pic', address), 'pic', false],
])('pictures in %s', (_where, show, alt, fromText) => {
  it.each(CASES.filter((c) => !fromText || c[3]))('%s', (_case, address, drawn) => {
    show(address);
    expect(pictures()).toEqual(drawn ? [address] : []);
    expect(alternatives()).toEqual(drawn ? [] : [alt]);
  });
});
