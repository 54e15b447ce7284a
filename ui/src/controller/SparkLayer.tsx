// The click-transparent layer of sparks over the pet.
import type { CSSProperties } from 'react';
import type { Spark } from './sparks';

export default function SparkLayer({ sparks }: { sparks: Spark[] }) {
  return (
    <div className="pointer-events-none fixed inset-0 z-40" aria-hidden="true">
      {sparks.map((s) => (
        <span
          key={s.id}
          className={`kivoro-cursor-spark kivoro-cursor-spark-${s.kind}`}
          style={{ left: s.x, top: s.y, width: s.size, height: s.size, '--kivoro-cursor-hue': `${s.hue}deg` } as CSSProperties}
        />
      ))}
    </div>
  );
}
