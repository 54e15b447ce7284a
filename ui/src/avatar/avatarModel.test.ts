import { describe, expect, it } from 'vitest';
import { describeAvatar, tierMotionClass } from './avatarModel';
import { deriveEvolution } from './evolution';
import { AVATAR_FACES } from './faces';
import { avatarShapeIndex, bodyLayout, eyeGeometry, lookTarget, shapeLookAxis } from './geometry';
import type { MotionVariant } from './motion';

const plain: MotionVariant = { motionClass: '' };

describe('describeAvatar', () => {
  it('draws the face of the emotion without an evolution', () => {
    const model = describeAvatar({ emotion: 'happy', activityState: 'idle', variant: plain });
    expect(model.face).toMatchObject({ eyeHeight: 22, eyeWidth: 25, mouth: 'beam', glow: '#62f0ff', iris: '#5ad7ff', cheek: '#ffbddb' });
    expect(model.brow).toMatchObject({ y: 78, leftAngle: 8, rightAngle: -8, color: '#d5eeff' });
    expect(model.lamp).toMatchObject({ mode: 'idle', speed: '1.2s', aura: 0.34, core: '#fffde8' });
    expect(model.ears).toMatchObject({ mode: 'wiggle', leftAngle: -6, rightAngle: 6, speed: '0.62s' });
    expect(model.motionClass).toBe('');
    expect(model.glowStrength).toBeCloseTo(1.18);
    expect(model.tierIntensity).toBe(1);
  });

  it('uses the glow colour for brows of the fallback row', () => {
    const model = describeAvatar({ emotion: 'calm', activityState: 'idle', variant: plain });
    expect(model.brow.color).toBe(AVATAR_FACES.calm.glow);
  });

  it('sleeps with the sleepy face, but brows and lamp follow the given emotion', () => {
    for (const activityState of ['resting', 'forced_sleep']) {
      const model = describeAvatar({ emotion: 'angry', activityState, variant: plain });
      expect(model.sleeping).toBe(true);
      expect(model.face.eyeHeight).toBe(AVATAR_FACES.sleepy.eyeHeight);
      expect(model.face.mouth).toBe('flat');
      expect(model.brow.leftAngle).toBe(18);
      expect(model.lamp.mode).toBe('alert');
      expect(model.motionClass).toBe('poddo-rest');
      expect(model.glowStrength).toBeCloseTo(1.28);
    }
  });

  it('opens the mouth while feeding, whatever the variant says', () => {
    const model = describeAvatar({ emotion: 'sad', activityState: 'feeding', variant: { motionClass: 'poddo-idle-tilt', mouth: 'sad' } });
    expect(model.face.mouth).toBe('open');
    expect(model.motionClass).toBe('poddo-feed');
  });

  it('applies the variant within the bounds', () => {
    const variant: MotionVariant = {
      motionClass: 'poddo-show',
      eyeHeightMul: 3,
      eyeWidthMul: 0.1,
      eyeYOffsetShift: 20,
      eyeShiftXAdd: -20,
      blushMul: 5,
      browAngleOffset: 40,
      earAngleOffset: 30,
      lampMode: 'party',
      lampSpeedMul: 100,
      earMode: 'alert',
      earSpeedMul: 0.01,
      glowBoost: 1.5,
    };
    const model = describeAvatar({ emotion: 'excited', activityState: 'idle', variant });
    expect(model.face).toMatchObject({ eyeHeight: 34, eyeWidth: 18, eyeYOffset: 8, eyeShiftX: -6, blush: 0.84 });
    expect(model.brow.leftAngle).toBe(28);
    expect(model.brow.rightAngle).toBe(-28);
    expect(model.ears).toMatchObject({ mode: 'alert', leftAngle: -16, rightAngle: 16, speed: '0.86s' });
    expect(model.lamp).toMatchObject({ mode: 'party', speed: '0.2s' });
    expect(model.motionClass).toBe('poddo-show');
    expect(model.glowStrength).toBeCloseTo(1.42 * 1.5);
  });

  it('mixes the colours towards the evolution and scales the speeds by its motion boost', () => {
    const evo = deriveEvolution({ level: 60, createdAt: '2024-01-01T00:00:00Z', userName: 'a', companionName: 'b' }).visual;
    const model = describeAvatar({ emotion: 'speaking', activityState: 'idle', evolution: evo, variant: { motionClass: 'poddo-sing', lampSpeedMul: 1 } });
    expect(model.tier).toBe(12);
    expect(model.face.cheek).toBe(evo.blush);
    expect(model.face.glow).not.toBe(AVATAR_FACES.speaking.glow);
    expect(model.lamp.aura).toBeCloseTo(Math.min(0.84, 0.38 * evo.auraOpacityBoost));
    expect(model.lamp.speed).toBe(`${Math.round((0.84 / evo.motionBoost) * 100) / 100}s`);
    expect(model.tierIntensity).toBeCloseTo(2.08);
    expect(model.glowStrength).toBeCloseTo(1.32 * evo.glowBoost);
    const tier40 = describeAvatar({ emotion: 'idle', activityState: 'idle', evolution: { ...evo, tier: 40 }, variant: plain });
    expect(tier40.tierIntensity).toBe(2.4);
  });

  it.each([
    [0, ''],
    [1, 'poddo-tier-motion-1'],
    [3, 'poddo-tier-motion-2'],
    [5, 'poddo-tier-motion-3'],
    [8, 'poddo-tier-motion-4'],
    [12, 'poddo-tier-motion-5'],
    [250, 'poddo-tier-motion-5'],
  ])('tier %i moves the shell with %j', (tier, cls) => {
    expect(tierMotionClass(tier)).toBe(cls);
  });
});

describe('body geometry', () => {
  it('uses the second body shape without an evolution', () => {
    expect(avatarShapeIndex(undefined, 0)).toBe(1);
    expect(avatarShapeIndex('', 0)).toBe(1);
    const layout = bodyLayout(1, 0);
    expect(layout.shell.width).toBeCloseTo(161.12);
    expect(layout.shell.height).toBeCloseTo(162.96);
    expect(layout.shell.radius).toBeCloseTo(55.12);
    expect(layout.shell.x).toBeCloseTo(130 - 161.12 / 2);
    expect(layout.shell.y).toBeCloseTo(28.6);
  });

  it('keeps every size within its bounds at any tier', () => {
    for (let shape = 0; shape < 5; shape += 1) {
      for (const tier of [0, 1, 7, 15, 400]) {
        const { shell, rim, screen, eyeSpacing, cheekOffset, browAnchorY } = bodyLayout(shape, tier);
        expect(shell.width).toBeGreaterThanOrEqual(138);
        expect(shell.width).toBeLessThanOrEqual(188);
        expect(shell.height).toBeGreaterThanOrEqual(150);
        expect(shell.height).toBeLessThanOrEqual(198);
        expect(shell.radius).toBeGreaterThanOrEqual(42);
        expect(shell.radius).toBeLessThanOrEqual(74);
        expect(shell.x + shell.width / 2).toBeCloseTo(130);
        expect(rim.x).toBeGreaterThan(shell.x);
        expect(screen.x).toBeGreaterThan(rim.x);
        expect(screen.y + screen.height).toBeLessThan(rim.y + rim.height);
        expect(eyeSpacing).toBeGreaterThanOrEqual(19);
        expect(eyeSpacing).toBeLessThanOrEqual(29);
        expect(cheekOffset).toBeGreaterThanOrEqual(26);
        expect(cheekOffset).toBeLessThanOrEqual(34);
        expect(browAnchorY).toBeGreaterThanOrEqual(74);
        expect(browAnchorY).toBeLessThanOrEqual(93);
      }
    }
  });

  it('narrows the eye only vertically with the eye scale', () => {
    const open = eyeGeometry(24, 24, 1);
    const wink = eyeGeometry(24, 24, 0.2);
    expect(wink.rx).toBe(open.rx);
    expect(wink.ry).toBeLessThan(open.ry);
    expect(eyeGeometry(0, 0, 0)).toEqual({ rx: 4, ry: 3, lookX: 1.8, lookY: 1.4 });
  });

  it('shapes the look direction from the pointer offset', () => {
    expect(shapeLookAxis(0, 50)).toBe(0);
    expect(shapeLookAxis(50, 50)).toBe(1);
    expect(shapeLookAxis(-500, 50)).toBe(-1);
    expect(shapeLookAxis(25, 50)).toBeCloseTo(Math.pow(0.5, 0.76) * 1.08);
    const rect = { left: 100, top: 100, width: 200, height: 200 };
    expect(lookTarget(rect, 200, 204)).toEqual({ x: 0, y: 0 });
    const right = lookTarget(rect, 244, 204);
    expect(right.x).toBeCloseTo(Math.pow(0.5, 0.76) * 1.08);
    expect(right.y).toBe(0);
    // A tiny box still uses radii of at least 16 px.
    expect(lookTarget({ left: 0, top: 0, width: 10, height: 10 }, 5 + 8, 5.2)).toEqual({ x: shapeLookAxis(8, 16), y: 0 });
  });
});
