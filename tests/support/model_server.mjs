// A loopback service in the language model's shape. Every request is kept with its body and
// answered once through its `answer(reply)`: by `onRequest(entry)` at once, or later by the test.
import http from 'node:http';

export async function startModelServer(onRequest = () => {}) {
  const requests = [];
  const server = http.createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      const entry = { body, answeredAt: null };
      entry.answer = (reply) => {
        entry.answeredAt = Date.now();
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ output_text: JSON.stringify({ reply, emotion: 'happy', remember: false }) }));
      };
      requests.push(entry);
      onRequest(entry);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    requests,
    // What the app needs to ask this service.
    env: { OPENAI_API_KEY: 'sk-e2e', OPENAI_BASE_URL: `http://127.0.0.1:${server.address().port}/v1` },
    close() {
      server.closeAllConnections();
      server.close();
    },
  };
}
