// The placeholder pet: one SVG face, animated by CSS keyframes only.

interface PetFaceProps {
  listening: boolean;
}

export default function PetFace({ listening }: PetFaceProps) {
  return (
    <div
      data-testid="kivoro-pet"
      data-listening={listening ? 'true' : 'false'}
      className={`kv-pet relative aspect-square w-[64vmin] max-w-[168px] ${listening ? 'kv-pet--listening' : ''}`}
      role="img"
      aria-label="Kivoro"
    >
      <span className="kv-pet__ring" aria-hidden="true" />
      <svg className="kv-pet__body" viewBox="0 0 128 128" aria-hidden="true">
        <defs>
          <radialGradient id="kv-fur" cx="42%" cy="34%" r="72%">
            <stop offset="0%" stopColor="#ffd3a1" />
            <stop offset="60%" stopColor="#f8a45c" />
            <stop offset="100%" stopColor="#e98440" />
          </radialGradient>
        </defs>
        <ellipse className="kv-pet__shadow" cx="64" cy="121" rx="34" ry="4.5" />
        <g className="kv-pet__figure">
        <g className="kv-pet__ear kv-pet__ear--left">
          <path d="M20 50 L30 10 Q33 4 38 9 L60 32 Z" fill="#e98440" stroke="#6b3a22" strokeWidth="3" strokeLinejoin="round" />
          <path d="M28 40 L34 18 L48 32 Z" fill="#ffb3b8" />
        </g>
        <g className="kv-pet__ear kv-pet__ear--right">
          <path d="M108 50 L98 10 Q95 4 90 9 L68 32 Z" fill="#e98440" stroke="#6b3a22" strokeWidth="3" strokeLinejoin="round" />
          <path d="M100 40 L94 18 L80 32 Z" fill="#ffb3b8" />
        </g>
        <ellipse cx="64" cy="70" rx="50" ry="45" fill="url(#kv-fur)" stroke="#6b3a22" strokeWidth="3" />
        <ellipse cx="64" cy="88" rx="25" ry="16" fill="#fff1de" />
        <g className="kv-pet__eyes">
          <ellipse cx="44" cy="66" rx="7" ry="9" fill="#2b2233" />
          <ellipse cx="84" cy="66" rx="7" ry="9" fill="#2b2233" />
          <circle cx="46.5" cy="62.5" r="2.6" fill="#ffffff" />
          <circle cx="86.5" cy="62.5" r="2.6" fill="#ffffff" />
        </g>
        <ellipse cx="31" cy="83" rx="8" ry="5" fill="#ff8a9a" opacity="0.55" />
        <ellipse cx="97" cy="83" rx="8" ry="5" fill="#ff8a9a" opacity="0.55" />
        <ellipse cx="64" cy="80" rx="4.2" ry="3" fill="#4a2a2a" />
        {listening ? (
          <ellipse className="kv-pet__mouth" cx="64" cy="90" rx="4.5" ry="5" fill="#7a3434" />
        ) : (
          <path
            className="kv-pet__mouth"
            d="M52 85 Q58 92 64 85 Q70 92 76 85"
            fill="none"
            stroke="#4a2a2a"
            strokeWidth="2.4"
            strokeLinecap="round"
          />
        )}
        </g>
      </svg>
    </div>
  );
}
