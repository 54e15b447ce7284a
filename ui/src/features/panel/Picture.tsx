// A message's picture: drawn when its address may load, else shown as its alternative text. An
// inline picture is drawn lazily, as a link that opens it in a new window.
import { isPictureSource } from './pictureSource';

interface Props {
  src: string;
  alt: string;
  className: string;
  inline?: boolean;
}

export function Picture({ src, alt, className, inline = false }: Props) {
  if (!isPictureSource(src)) {
    return (
      <span data-testid="kivoro-picture-alt" className="mt-1 block text-[11px] italic opacity-70">
        {alt}
      </span>
    );
  }
  if (!inline) return <img src={src} alt={alt} className={className} />;
  return (
    <a href={src} target="_blank" rel="noopener noreferrer" className="mt-2 block">
      <img src={src} alt={alt} loading="lazy" className={className} />
    </a>
  );
}
