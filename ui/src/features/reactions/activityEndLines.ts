// What the pet says when a meal or a rest is over.
import type { Bilingual } from './lines';

export const ACTIVITY_END_LINES: Readonly<Record<'feeding' | 'resting', Bilingual<readonly string[]>>> = {
  feeding: {
    id: [
      '{name} selesai makan dan siap lanjut lagi.',
      '{name} baru selesai jam makan dan badannya lebih enak sekarang.',
      '{name} beres makan dan balik ke mode gembira.',
      '{name} selesai mode ngemil dan siap lanjut lagi.',
      '{name} menuntaskan siklus makan dan energinya lebih stabil.',
      '{name} selesai istirahat makan dan siap bantu lagi.',
    ],
    en: [
      '{name} finished eating and is ready again.',
      '{name} just wrapped meal time and feels better now.',
      '{name} is done eating and back in cheerful mode.',
      '{name} completed snack mode and can continue now.',
      '{name} finished the food cycle and feels more stable.',
      '{name} is done with meal break and ready to assist again.',
    ],
  },
  resting: {
    id: [
      '{name} selesai istirahat dan sudah segar lagi.',
      '{name} beres mode rest dan sudah online lagi.',
      '{name} baru bangun dari recharge singkat dan terasa lebih baik.',
      '{name} menuntaskan jeda pemulihan dan sudah stabil lagi.',
      '{name} selesai siklus istirahat dan fokusnya lebih jernih.',
      '{name} selesai rest dan siap lanjut bareng kamu lagi.',
    ],
    en: [
      '{name} finished resting and feels fresh again.',
      '{name} completed rest mode and is back online.',
      '{name} just woke from a short recharge and feels better.',
      '{name} wrapped recovery break and is steady again.',
      '{name} finished rest cycle and feels clearer now.',
      '{name} is done resting and ready to continue with you.',
    ],
  },
};
