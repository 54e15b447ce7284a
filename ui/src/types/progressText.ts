// Times and progress numbers as the panel and the social views show them.
import { t } from './language';

// One formatter for every card: building one per call (toLocaleTimeString) costs about 0.1 ms.
let clockFormat: Intl.DateTimeFormat | null = null;

export function formatClockTime(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  clockFormat ??= new Intl.DateTimeFormat([], { hour: '2-digit', minute: '2-digit' });
  return clockFormat.format(d);
}

export function formatDateTime(value: string | null | undefined, language: string): string {
  const d = new Date(value ?? '');
  if (!value || Number.isNaN(d.getTime())) return t({ id: 'Tidak diketahui', en: 'Unknown' }, language);
  return d.toLocaleString(t({ id: 'id-ID', en: 'en-US' }, language), {
    year: 'numeric',
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
}

export function xpRequiredForLevel(level: number): number {
  return 120 + (Math.max(1, Math.round(level)) - 1) * 28;
}

export function ageInDays(value: string | null | undefined, fallback = 1, now = Date.now()): number {
  const t = typeof value === 'string' && value.trim() !== '' ? Date.parse(value) : Number.NaN;
  if (Number.isNaN(t)) return Math.max(1, Math.round(fallback || 1));
  if (t >= now) return 1;
  return Math.floor((now - t) / 86_400_000) + 1;
}
