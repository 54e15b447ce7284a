// A message's text with its links, drawn as text nodes and anchors only, and the pictures it
// links to.
import { extractInlineImages, isWebLink, maskInlineImageData, messageLines } from './messageText';
import { Picture } from './Picture';

const PICTURE_ALT = 'search result';

export function MessageText({ content }: { content: string }) {
  const lines = messageLines(maskInlineImageData(content));
  return (
    <span className="whitespace-pre-wrap break-words [overflow-wrap:anywhere]">
      {lines.map((pieces, i) => (
        <span key={i}>
          {i > 0 && <br />}
          {pieces.map((p, j) =>
            p.kind === 'link' && isWebLink(p.href) ? (
              <a key={j} href={p.href} target="_blank" rel="noopener noreferrer" className="text-cyan-200 underline underline-offset-2">
                {p.text}
              </a>
            ) : (
              <span key={j}>{p.text}</span>
            ),
          )}
        </span>
      ))}
    </span>
  );
}

export function InlinePictures({ content }: { content: string }) {
  return (
    <>
      {extractInlineImages(content).map((src) => (
        <Picture key={src} src={src} alt={PICTURE_ALT} inline className="max-h-[220px] rounded-lg object-contain" />
      ))}
    </>
  );
}
