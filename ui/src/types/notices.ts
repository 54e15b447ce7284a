// The controller's own notices, shared with the flows it hosts.
import { fill, t } from './language';
import { petNameOf } from './names';
import type { AppConfig, FeatureFlags } from './records';

export const NOTICES = {
  // A voice was asked for, but the core has no speech service.
  noVoiceService: {
    id: 'Layanan suara belum diatur, jadi {name} belum bisa ngomong pakai suara. Chat teks tetap jalan kok.',
    en: 'No voice service is set up yet, so {name} cannot speak out loud. Text chat still works.',
  },
  offline: {
    id: '{name} butuh internet. Selama offline, chat AI, suara, dan analisis file terbatas sampai koneksi kembali.',
    en: '{name} needs internet. While offline, AI chat, voice, and file analysis are limited until connection returns.',
  },
  backOnline: {
    id: 'Koneksi sudah kembali. {name} online lagi.',
    en: 'Connection is back. {name} is online again.',
  },
  flagLimited: {
    id: '{name} sedang dibatasi sementara oleh backend. Coba lagi sebentar lagi ya.',
    en: '{name} is temporarily limited by backend. Please try again shortly.',
  },
  evolved: {
    id: '{name} naik ke tier evolusi {n}. Style, animasi, bentuk, dan pola aktivitas baru terbuka.',
    en: '{name} evolved to tier {n}. New style, motion, and activity patterns unlocked.',
  },
  quickChat: {
    id: 'Chat cepat ke {name}...',
    en: 'Quick chat to {name}...',
  },
  offlineBadge: {
    id: 'Offline • Mode Terbatas',
    en: 'Offline • Limited Mode',
  },
  saved: {
    id: 'Perubahan tersimpan',
    en: 'Changes saved',
  },
  wayland: {
    id: 'Di desktop Wayland ini {name} tidak bisa memilih posisinya, tetap di atas jendela lain, meneruskan klik, atau mendengar Alt+Space.',
    en: 'On this Wayland desktop {name} cannot choose its place, stay above other windows, let clicks through, or hear Alt+Space.',
  },
  shortcutTaken: {
    id: 'Alt+Space sudah dipakai program lain, jadi tombol bicara mati. Pakai tombol "Tahan untuk bicara" di panel.',
    en: 'Alt+Space is taken by another program, so the talk key is off. Use "Hold to talk" in the panel.',
  },
  startupFailed: {
    id: '{name} belum bisa memuat data tersimpanmu, jadi untuk sementara memakai pengaturan awal. Klik dua kali {name}, lalu buka Pengaturan untuk memuat backup atau reset.',
    en: '{name} could not load your saved data, so it runs on the default settings for now. Double-click {name}, then open Settings to load a backup or reset.',
  },
  saveFailed: {
    id: 'Gagal menyimpan perubahan. Coba lagi sebentar.',
    en: 'Failed to save changes. Please try again shortly.',
  },
} as const;

export function notice(prefs: AppConfig | null | undefined, key: keyof typeof NOTICES, extra: Record<string, string> = {}): string {
  return fill(t(NOTICES[key], prefs), { ...extra, name: petNameOf(prefs) });
}

// The flags' own status message in the configured language, else the fixed notice.
export function flagNotice(prefs: AppConfig | null | undefined, flags: FeatureFlags | null | undefined): string {
  const own = t({ id: flags?.status_message_id, en: flags?.status_message_en }, prefs);
  if (typeof own === 'string' && own.trim() !== '') return own;
  return notice(prefs, 'flagLimited');
}
