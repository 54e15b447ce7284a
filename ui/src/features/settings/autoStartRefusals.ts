// Why auto start could not be switched, in the person's language. The shell refuses in English:
// a known refusal is found by the words it holds, any other gets the general text, which repeats
// nothing of the refusal itself.
import type { Bilingual } from '../../types/language';

const REFUSALS: ReadonlyArray<{ words: readonly string[]; text: Bilingual<string> }> = [
  {
    words: ['runs from the build folder'],
    text: {
      id: 'Auto boot hanya menyalakan Kivoro yang terpasang (dari paket atau rilis yang diekstrak). Kivoro ini jalan dari folder build, jadi auto boot tetap mati.',
      en: 'Auto start launches an installed Kivoro (its package or an unpacked release). This copy runs from its build folder, so auto start stays off.',
    },
  },
  {
    words: ['control character'],
    text: {
      id: 'Auto boot tidak bisa dinyalakan: nama folder Kivoro berisi baris baru, tab, atau karakter kontrol lain. Pindahkan Kivoro ke folder lain, lalu coba lagi.',
      en: "Auto start cannot be turned on: the name of Kivoro's folder holds a line break, a tab or another control character. Move Kivoro to another folder, then try again.",
    },
  },
  {
    words: ['in UTF-8'],
    text: {
      id: 'Auto boot tidak bisa dinyalakan: nama folder Kivoro bukan teks UTF-8. Pindahkan Kivoro ke folder lain, lalu coba lagi.',
      en: "Auto start cannot be turned on: the name of Kivoro's folder is not UTF-8 text. Move Kivoro to another folder, then try again.",
    },
  },
  {
    words: ['cannot find the program file'],
    text: {
      id: 'Auto boot tidak menemukan file program Kivoro. Buka ulang Kivoro, lalu coba lagi.',
      en: 'Auto start cannot find the Kivoro program file. Start Kivoro again, then try again.',
    },
  },
  {
    words: ['HOME is not set'],
    text: {
      id: 'Auto boot tidak menemukan folder home kamu (HOME belum diatur).',
      en: 'Auto start cannot find your home folder (HOME is not set).',
    },
  },
  {
    words: ['cannot create', 'cannot write', 'cannot remove'],
    text: {
      id: 'Auto boot tidak bisa mengubah filenya di folder autostart kamu. Pastikan folder itu bisa ditulis, lalu coba lagi.',
      en: 'Auto start could not change its file in your autostart folder. Make sure the folder can be written, then try again.',
    },
  },
];

export const AUTO_START_FAILED: Bilingual<string> = {
  id: 'Auto boot belum bisa diubah. Coba lagi sebentar lagi.',
  en: 'Auto start could not be changed. Please try again shortly.',
};

export function autoStartRefusal(refusal: string): Bilingual<string> {
  return REFUSALS.find((r) => r.words.some((w) => refusal.includes(w)))?.text ?? AUTO_START_FAILED;
}
