// A message's text with its links, drawn as text nodes and anchors only, and the pictures it
// links to.
import { extractInlineImages, isWebLink, maskInlineImageData, messageLines } from './messageText';
import { isPictureSource } from './pictureSource';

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
      {extractInlineImages(content)
        .filter(isPictureSource)
        .map((src) => (
          <a key={src} href={src} target="_blank" rel="noopener noreferrer" className="mt-2 block">
            <img src={src} alt="search result" loading="lazy" className="max-h-[220px] rounded-lg object-contain" />
          </a>
        ))}
    </>
  );
}
