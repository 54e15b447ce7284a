// The pet: a vector robot whose face follows the emotion and whose eyes follow the pointer.
// Motion lives in the style sheet (keyframes); the component only picks classes and variables.
import { useContext, useId, useMemo, useRef, useState } from 'react';
import type { CSSProperties, ReactNode } from 'react';
import { clamp } from '../types/numbers';
import { mixColor } from './colors';
import type { EvolutionVisual } from './evolution';
import type { AvatarMouth } from './faces';
import { avatarTier, describeAvatar, isSleepingActivity, tierMotionClass } from './avatarModel';
import type { AvatarModel } from './avatarModel';
import { CENTER_X, avatarShapeIndex, bodyLayout, eyeGeometry } from './geometry';
import type { BodyLayout } from './geometry';
import { GLOW_PAD, glowTone } from './lowPower/glowLayers';
import { useGlowLayers } from './lowPower/useGlowLayers';
import { useGlowTone } from './lowPower/useGlowTone';
import { useLookTracking } from './lowPower/useLookTracking';
import { avatarMotionSet, pickOtherIndex } from './motion';
import { RenderPathContext } from './renderPath';

export interface CompanionAvatarProps {
  emotion: string;
  size?: number;
  activityState?: string;
  evolution?: EvolutionVisual | null;
  trackCursor?: boolean;
}

const DEFAULT_SIZE = 176;

interface Palette {
  shell: readonly [string, string, string, string];
  rimStart: string;
  rimEnd: string;
  screen: readonly [string, string, string];
  accentStart: string;
  accentMid: string;
  accentEnd: string;
  shellStroke: string;
  ring: string;
  crest: string;
  gem: string;
  glowSecondary: string | null;
  eyeSecondary: string;
}

const DEFAULT_PALETTE: Palette = {
  shell: ['#ffffff', '#eff6ff', '#dbeafe', '#c7d2fe'],
  rimStart: '#8ba9d6',
  rimEnd: '#30486d',
  screen: ['#10295e', '#081b49', '#040f2a'],
  accentStart: '#22d3ee',
  accentMid: '#38bdf8',
  accentEnd: '#a78bfa',
  shellStroke: '#95b8ff',
  ring: '#67e8f9',
  crest: '#67e8f9',
  gem: '#a78bfa',
  glowSecondary: null,
  eyeSecondary: '#05112b',
};

function paletteOf(evolution: EvolutionVisual | null | undefined): Palette {
  if (!evolution) return DEFAULT_PALETTE;
  return {
    shell: [evolution.shellStart, evolution.shellMid, evolution.shellEnd, evolution.shellEnd],
    rimStart: evolution.rimStart,
    rimEnd: evolution.rimEnd,
    screen: [evolution.screenStart, evolution.screenMid, evolution.screenEnd],
    accentStart: evolution.accentStart,
    accentMid: evolution.accentMid,
    accentEnd: evolution.accentEnd,
    shellStroke: evolution.accentMid,
    ring: evolution.accentStart,
    crest: evolution.accentStart,
    gem: evolution.accentEnd,
    glowSecondary: evolution.glowSecondary,
    eyeSecondary: evolution.eyeSecondary || '#05112b',
  };
}

function cssVars(vars: Record<string, string | number>): CSSProperties {
  return vars as CSSProperties;
}

// Low power: the layer that turns the drawing by the motion of an element around the box.
function OuterTurn({ active, children }: { active: boolean; children: ReactNode }) {
  if (!active) return <>{children}</>;
  return (
    <div className="kivoro-outer-turn" style={{ width: '100%', height: '100%', pointerEvents: 'none' }}>
      {children}
    </div>
  );
}

function lookTransform(active: boolean, ux: number, uy: number): CSSProperties | undefined {
  if (!active) return undefined;
  const x = ux.toFixed(3);
  const y = uy.toFixed(3);
  return {
    transform: `translate(calc(var(--kivoro-look-x, 0) * ${x}px), calc(var(--kivoro-look-y, 0) * ${y}px))`,
  };
}

interface AvatarEyeProps {
  cx: number;
  cy: number;
  width: number;
  height: number;
  scale: number;
  glow: string;
  iris: string;
  look: boolean;
}

export function AvatarEye({ cx, cy, width, height, scale, glow, iris, look }: AvatarEyeProps) {
  const { rx, ry, lookX, lookY } = eyeGeometry(width, height, scale);
  return (
    <g>
      <g style={lookTransform(look, lookX * 0.36, lookY * 0.32)} data-kivoro-look="">
        <ellipse cx={cx} cy={cy} rx={rx + 4.4} ry={ry + 3.4} fill={glow} opacity={0.42} />
      </g>
      <g style={lookTransform(look, lookX, lookY)} data-kivoro-look="">
        <ellipse cx={cx} cy={cy} rx={rx} ry={ry} fill={iris} opacity={0.98} />
        <ellipse cx={cx} cy={cy + 1} rx={rx * 0.56} ry={ry * 0.6} fill="#05112b" opacity={0.74} />
        <ellipse cx={cx - 0.28 * rx} cy={cy - 0.33 * ry} rx={0.24 * rx} ry={0.22 * ry} fill="#ffffff" opacity={0.95} />
        <ellipse cx={cx + 0.21 * rx} cy={cy + 0.15 * ry} rx={0.14 * rx} ry={0.12 * ry} fill="#b9f5ff" opacity={0.9} />
        <ellipse cx={cx - 0.02 * rx} cy={cy + 0.42 * ry} rx={0.18 * rx} ry={0.1 * ry} fill="#dff8ff" opacity={0.28} />
      </g>
    </g>
  );
}

function MouthShape({ mode, glow }: { mode: AvatarMouth; glow: string }) {
  const stroke = { fill: 'none', stroke: glow, strokeLinecap: 'round' as const };
  switch (mode) {
    case 'open':
      return (
        <>
          <ellipse cx={CENTER_X} cy={146} rx={12} ry={9} fill="#050b1d" opacity={0.97} />
          <ellipse cx={CENTER_X} cy={149.5} rx={7.5} ry={3.8} fill={glow} opacity={0.86} />
        </>
      );
    case 'flat':
      return <line x1={118} y1={147} x2={142} y2={147} {...stroke} strokeWidth={4} opacity={0.96} />;
    case 'sad':
      return <path d="M117 152 Q130 140 143 152" {...stroke} strokeWidth={3.8} />;
    case 'o':
      return <ellipse cx={CENTER_X} cy={147} rx={7.5} ry={7} {...stroke} strokeWidth={3.4} opacity={0.95} />;
    case 'grin':
      return <path d="M116 143 Q130 158 144 143" {...stroke} strokeWidth={4.2} />;
    case 'beam':
      return (
        <>
          <path d="M114 141 Q130 162 146 141" {...stroke} strokeWidth={4.6} />
          <path d="M121 145 Q130 155 139 145" {...stroke} stroke="#b7f8ff" strokeWidth={1.9} opacity={0.9} />
        </>
      );
    case 'smile':
      return <path d="M118 143 Q130 155 142 143" {...stroke} strokeWidth={3.7} />;
    default:
      return <ellipse cx={CENTER_X} cy={147} rx={5.7} ry={3.4} fill={glow} opacity={0.93} />;
  }
}

function Brows({ model, layout, eyeX }: { model: AvatarModel; layout: BodyLayout; eyeX: [number, number] }) {
  const { brow, face } = model;
  const y = clamp(brow.y + (layout.browAnchorY - 79), 72, 94) + face.eyeYOffset * 0.25;
  const half = brow.width / 2;
  return (
    <g opacity={brow.opacity}>
      {[brow.leftAngle, brow.rightAngle].map((angle, i) => (
        <line
          key={i === 0 ? 'left' : 'right'}
          x1={eyeX[i] - half}
          y1={y}
          x2={eyeX[i] + half}
          y2={y}
          stroke={brow.color}
          strokeWidth={brow.thickness}
          strokeLinecap="round"
          transform={`rotate(${angle} ${eyeX[i]} ${y})`}
        />
      ))}
    </g>
  );
}

function Lamp({ model, ids }: { model: AvatarModel; ids: Record<string, string> }) {
  const { lamp } = model;
  const mode = `poddo-lamp-${lamp.mode}`;
  return (
    <g>
      <ellipse className={`poddo-lamp-halo ${mode}`} cx={CENTER_X} cy={6.8} rx={20} ry={12.5} fill={lamp.halo} opacity={lamp.aura} />
      <ellipse cx={CENTER_X} cy={24} rx={10.5} ry={6} fill="#334155" opacity={0.76} />
      <rect x={124} y={8} width={12} height={15} rx={4} fill="#475569" />
      <circle className={`poddo-lamp-core ${mode}`} cx={CENTER_X} cy={5.5} r={11.4} fill={`url(#${ids.lamp})`} />
      <circle cx={126.8} cy={2.3} r={2.2} fill="#ffffff" opacity={0.88} />
      <circle
        className={`poddo-lamp-halo ${mode}`}
        cx={CENTER_X}
        cy={5.5}
        r={12.8}
        fill="none"
        stroke={lamp.halo}
        strokeWidth={1.8}
        opacity={Math.min(0.28, lamp.aura)}
      />
    </g>
  );
}

function Ears({ model, layout, ids }: { model: AvatarModel; layout: BodyLayout; ids: Record<string, string> }) {
  const { ears } = model;
  const entries: [string, number, number][] = [
    ['left', layout.earLeftX, ears.leftAngle],
    ['right', layout.earRightX, ears.rightAngle],
  ];
  return (
    <>
      {entries.map(([side, x, angle]) => (
        <g
          key={side}
          className={`poddo-ear poddo-ear-${ears.mode}`}
          style={cssVars({ '--kivoro-ear-base-angle': `${angle}deg`, transformOrigin: `${x}px ${layout.earY}px` })}
        >
          <ellipse cx={x} cy={layout.earY} rx={12.5} ry={24} fill={`url(#${ids.earRim})`} />
          <ellipse cx={x} cy={layout.earY} rx={8.2} ry={18.4} fill={`url(#${ids.earAccent})`} opacity={ears.glowOpacity} />
        </g>
      ))}
    </>
  );
}

function Shell({
  model,
  layout,
  palette,
  ids,
}: {
  model: AvatarModel;
  layout: BodyLayout;
  palette: Palette;
  ids: Record<string, string>;
}) {
  const { shell, rim, screen } = layout;
  const v = model.tier;
  const { face } = model;
  const motion = tierMotionClass(v);
  const cheekXs = [CENTER_X - layout.cheekOffset, CENTER_X + layout.cheekOffset];
  return (
    <g className={`poddo-tier-shell${motion ? ` ${motion}` : ''}`}>
      <rect
        x={shell.x}
        y={shell.y}
        width={shell.width}
        height={shell.height}
        rx={shell.radius}
        fill={`url(#${ids.shell})`}
        stroke={palette.shellStroke}
        strokeWidth={3}
      />
      <rect x={rim.x} y={rim.y} width={rim.width} height={rim.height} rx={rim.radius} fill={`url(#${ids.rim})`} />
      <rect x={screen.x} y={screen.y} width={screen.width} height={screen.height} rx={screen.radius} fill={`url(#${ids.screen})`} />
      <rect
        x={screen.x}
        y={screen.y}
        width={screen.width}
        height={screen.height}
        rx={screen.radius}
        fill="none"
        stroke={face.glow}
        strokeWidth={1.6}
        opacity={0.52}
      />
      <ellipse
        cx={CENTER_X}
        cy={screen.y + screen.height * 0.5}
        rx={screen.width * 0.46}
        ry={screen.height * 0.36}
        fill={`url(#${ids.screenGlow})`}
      />
      {v >= 1 && (
        <rect
          className="poddo-evo-ring"
          x={shell.x + 6}
          y={shell.y + 6}
          width={Math.max(96, shell.width - 12)}
          height={Math.max(112, shell.height - 12)}
          rx={clamp(shell.radius - 6, 36, 68)}
          fill="none"
          stroke={palette.ring}
          strokeWidth={1 + Math.min(2.4, v * 0.04)}
          opacity={Math.min(0.72, 0.16 + v * 0.02)}
        />
      )}
      <ellipse
        cx={CENTER_X}
        cy={shell.y + shell.height}
        rx={Math.max(30, shell.width * 0.29)}
        ry={4.5}
        fill="#38bdf8"
        opacity={0.12}
      />
      {v >= 2 && (
        <path
          className="poddo-tier-crest"
          d={`M${CENTER_X - 0.18 * shell.width} ${shell.y + 6} Q${CENTER_X} ${shell.y - 8} ${CENTER_X + 0.18 * shell.width} ${shell.y + 6}`}
          fill="none"
          stroke={palette.crest}
          strokeWidth={1.8}
          strokeLinecap="round"
          opacity={0.72}
        />
      )}
      {v >= 10 && (
        <circle
          className="poddo-tier-gem"
          cx={CENTER_X}
          cy={shell.y + 0.16 * shell.height}
          r={Math.max(2.8, 2.5 + Math.min(2.2, v * 0.12))}
          fill={palette.gem}
          opacity={0.82}
        />
      )}
      {v >= 4 &&
        [CENTER_X - (layout.cheekOffset + 8), CENTER_X + layout.cheekOffset + 8].map((x) => (
          <circle key={x} cx={x} cy={layout.cheekY + 2} r={2.1} fill={palette.accentStart} opacity={0.68} />
        ))}
      {v >= 6 && (
        <>
          <circle className="poddo-tier-orbit-dot" cx={shell.x + 8} cy={shell.y + 28} r={2.3} fill={palette.accentStart} />
          <circle
            className="poddo-tier-orbit-dot poddo-tier-orbit-dot-delay"
            cx={shell.x + shell.width - 8}
            cy={shell.y + 28}
            r={2.3}
            fill={palette.accentEnd}
          />
          <circle
            className="poddo-tier-orbit-dot poddo-tier-orbit-dot-delay-2"
            cx={CENTER_X}
            cy={shell.y + shell.height - 8}
            r={2.3}
            fill={palette.accentMid}
          />
        </>
      )}
      {cheekXs.map((x) => (
        <ellipse key={x} cx={x} cy={layout.cheekY} rx={13.4} ry={6.8} fill={face.cheek} opacity={face.blush} />
      ))}
      <ellipse
        cx={CENTER_X - layout.eyeSpacing - 5}
        cy={screen.y + 0.28 * screen.height}
        rx={15}
        ry={5.4}
        fill="#f8fdff"
        opacity={0.34}
      />
    </g>
  );
}

function Defs({ model, palette, ids }: { model: AvatarModel; palette: Palette; ids: Record<string, string> }) {
  const { face, lamp } = model;
  const rimMid = mixColor(palette.rimStart, palette.rimEnd, 0.52);
  return (
    <defs>
      <linearGradient id={ids.shell} x1="0" y1="0" x2="0.35" y2="1">
        <stop offset="0%" stopColor={palette.shell[0]} />
        <stop offset="38%" stopColor={palette.shell[1]} />
        <stop offset="76%" stopColor={palette.shell[2]} />
        <stop offset="100%" stopColor={palette.shell[3]} />
      </linearGradient>
      <linearGradient id={ids.rim} x1="0" y1="0" x2="0.3" y2="1">
        <stop offset="0%" stopColor={palette.rimStart} />
        <stop offset="50%" stopColor={rimMid} />
        <stop offset="100%" stopColor={palette.rimEnd} />
      </linearGradient>
      <linearGradient id={ids.screen} x1="0" y1="0" x2="0.25" y2="1">
        <stop offset="0%" stopColor={palette.screen[0]} />
        <stop offset="45%" stopColor={palette.screen[1]} />
        <stop offset="100%" stopColor={palette.screen[2]} />
      </linearGradient>
      <radialGradient id={ids.screenGlow} cx="50%" cy="50%" r="50%">
        <stop offset="0%" stopColor={face.glow} stopOpacity={0.56} />
        <stop offset="100%" stopColor={palette.glowSecondary ?? face.glow} stopOpacity={0} />
      </radialGradient>
      <linearGradient id={ids.earRim} x1="0" y1="0" x2="0" y2="1">
        <stop offset="0%" stopColor={palette.rimStart} />
        <stop offset="100%" stopColor={palette.rimEnd} />
      </linearGradient>
      <linearGradient id={ids.earAccent} x1="0" y1="0" x2="0" y2="1">
        <stop offset="0%" stopColor={palette.accentStart} />
        <stop offset="50%" stopColor={palette.accentMid} />
        <stop offset="100%" stopColor={palette.accentEnd} />
      </linearGradient>
      <radialGradient id={ids.lamp} cx="42%" cy="38%" r="62%">
        <stop offset="0%" stopColor={lamp.core} />
        <stop offset="55%" stopColor={lamp.mid} />
        <stop offset="100%" stopColor={lamp.rim} />
      </radialGradient>
    </defs>
  );
}

function SleepMarks() {
  return (
    <g className="poddo-zzz" fontWeight={700} fontFamily="inherit">
      <text x={165} y={-10} fontSize={13} fill="#bfdbfe">
        Z
      </text>
      <text x={178} y={-16} fontSize={11} fill="#93c5fd">
        z
      </text>
      <text x={188} y={-22} fontSize={9} fill="#dbeafe">
        z...
      </text>
    </g>
  );
}

export function CompanionAvatar({
  emotion,
  size = DEFAULT_SIZE,
  activityState = 'idle',
  evolution,
  trackCursor = true,
}: CompanionAvatarProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const svgRef = useRef<SVGSVGElement>(null);
  const restRef = useRef<HTMLCanvasElement>(null);
  const peakRef = useRef<HTMLCanvasElement>(null);
  const toneRef = useRef<SVGFEColorMatrixElement>(null);
  const layerRefs = useMemo(() => [restRef, peakRef] as const, []);
  const lowPower = useContext(RenderPathContext) === 'low-power';
  const uid = useId().replace(/[^A-Za-z0-9_-]/g, '');
  const ids = useMemo(() => {
    const names = ['shell', 'rim', 'screen', 'screenGlow', 'earRim', 'earAccent', 'lamp', 'tone'];
    return Object.fromEntries(names.map((name) => [name, `kivoro-avatar-${uid}-${name}`]));
  }, [uid]);

  const tier = avatarTier(evolution);
  const feeding = activityState === 'feeding';
  const sleeping = isSleepingActivity(activityState);
  const variants = useMemo(() => avatarMotionSet(emotion, tier), [emotion, tier]);
  const variantKey = evolution?.variantKey;
  const shapeIndex = useMemo(() => avatarShapeIndex(variantKey, tier), [variantKey, tier]);
  const layout = useMemo(() => bodyLayout(shapeIndex, tier), [shapeIndex, tier]);
  const palette = useMemo(() => paletteOf(evolution), [evolution]);

  // A new motion is drawn whenever emotion, feeding or sleeping changes (and on the first
  // drawing); a change of tier alone keeps the index.
  const motionKey = `${emotion}-${feeding ? 'feed' : 'normal'}-${sleeping ? 'sleep' : 'awake'}`;
  const [motion, setMotion] = useState({ key: '', index: 0 });
  let current = motion;
  if (motion.key !== motionKey) {
    current = { key: motionKey, index: pickOtherIndex(motion.index, variants.length) };
    setMotion(current);
  }
  const variant = variants[current.index] ?? variants[0];

  const model = useMemo(
    () => describeAvatar({ emotion, activityState, evolution, variant }),
    [emotion, activityState, evolution, variant],
  );

  const look = trackCursor && !sleeping && emotion !== 'blink';
  useLookTracking(boxRef, trackCursor, lowPower);

  const { face, lamp, ears } = model;
  const eyeScale = evolution?.eyeScale ?? 1;
  const eyeY = layout.eyeY + face.eyeYOffset;
  const eyeX: [number, number] = [
    CENTER_X - layout.eyeSpacing + face.eyeShiftX,
    CENTER_X + layout.eyeSpacing + face.eyeShiftX,
  ];
  const eyeIris = mixColor(face.iris, palette.eyeSecondary, 0.35);

  const edge = typeof size === 'number' && Number.isFinite(size) && size > 0 ? size : DEFAULT_SIZE;
  const classes = ['relative', 'poddo-glow', `poddo-glow-${lamp.mode}`, 'kivoro-no-select'];
  if (model.motionClass) classes.push(model.motionClass);
  if (tier >= 1) classes.push(`poddo-tier-aura-${(shapeIndex % 3) + 1}`);
  // What the glow layers show: the outline of the pet (drawn with its ears upright) and the
  // glow's colours (its classes).
  const glowKey = lowPower
    ? [edge, classes.filter((c) => c.startsWith('poddo-glow-') || c.startsWith('poddo-tier-aura-')).join(' '), shapeIndex, tier, sleeping, feeding].join('|')
    : null;
  useGlowLayers(boxRef, svgRef, layerRefs, edge, glowKey);
  useGlowTone(peakRef, toneRef, model.glowStrength, lowPower);
  const glowLayerStyle: CSSProperties = { left: -GLOW_PAD, top: -GLOW_PAD, width: edge + 2 * GLOW_PAD, height: edge + 2 * GLOW_PAD };

  return (
    <div
      ref={boxRef}
      className={classes.join(' ')}
      style={cssVars({
        width: edge,
        height: edge,
        '--kivoro-lamp-speed': lamp.speed,
        '--kivoro-lamp-aura': String(lamp.aura),
        '--kivoro-ear-speed': ears.speed,
        '--kivoro-glow-strength': String(model.glowStrength),
        '--kivoro-tier-intensity': String(model.tierIntensity),
      })}
      draggable={false}
      role="img"
      aria-label={`Kivoro state ${emotion}`}
    >
      {lowPower && (
        <>
          <canvas ref={restRef} className="kivoro-glow-layer kivoro-glow-rest" style={glowLayerStyle} aria-hidden="true" />
          <canvas ref={peakRef} className="kivoro-glow-layer kivoro-glow-peak" style={glowLayerStyle} aria-hidden="true" />
        </>
      )}
      <OuterTurn active={lowPower}>
        <svg
          ref={svgRef}
          viewBox="0 -34 260 238"
          width="100%"
          height="100%"
          overflow="visible"
          style={{ display: 'block', overflow: 'visible', pointerEvents: 'none' }}
          aria-hidden="true"
          focusable="false"
        >
          <Defs model={model} palette={palette} ids={ids} />
          {lowPower && (
            // The glow's saturation and brightness, drawn with the pet (no layer of its own).
            <filter id={ids.tone} filterUnits="userSpaceOnUse" x={-130} y={-170} width={520} height={510} colorInterpolationFilters="sRGB">
              <feColorMatrix ref={toneRef} type="matrix" values={glowTone(0, model.glowStrength)} />
            </filter>
          )}
          <g className={lowPower ? 'kivoro-glow-tone' : undefined} filter={lowPower ? `url(#${ids.tone})` : undefined}>
            <Lamp model={model} ids={ids} />
            <Ears model={model} layout={layout} ids={ids} />
            <Shell model={model} layout={layout} palette={palette} ids={ids} />
            <Brows model={model} layout={layout} eyeX={eyeX} />
            {sleeping ? (
              <g>
                {eyeX.map((x) => (
                  <path
                    key={x}
                    className="poddo-sleep-eyes"
                    d={`M${x - 18} ${eyeY} Q${x} ${eyeY - 9} ${x + 18} ${eyeY}`}
                    fill="none"
                    stroke="#9ec7f5"
                    strokeWidth={5}
                    strokeLinecap="round"
                    opacity={0.92}
                  />
                ))}
              </g>
            ) : (
              <g>
                {eyeX.map((x, i) => (
                  <AvatarEye
                    key={i === 0 ? 'left' : 'right'}
                    cx={x}
                    cy={eyeY}
                    width={face.eyeWidth * eyeScale}
                    height={face.eyeHeight * eyeScale}
                    scale={i === 0 ? face.leftEyeScale : face.rightEyeScale}
                    glow={face.glow}
                    iris={eyeIris}
                    look={look}
                  />
                ))}
              </g>
            )}
            <g className={model.feeding ? 'poddo-mouth-chew' : undefined}>
              <MouthShape mode={face.mouth} glow={face.glow} />
            </g>
            {model.feeding && (
              <>
                <circle className="poddo-crumb" cx={146} cy={156} r={2.6} fill="#facc15" />
                <circle className="poddo-crumb poddo-crumb-delay" cx={151} cy={148} r={2.1} fill="#fb923c" />
              </>
            )}
            {sleeping && <SleepMarks />}
          </g>
        </svg>
      </OuterTurn>
    </div>
  );
}

export default CompanionAvatar;
