/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    extend: {
      fontFamily: {
        // Bundled locally (see src/styles/fonts.css); the rest are system fallbacks, emoji among them.
        sans: ['Sora', '"Avenir Next"', '"Segoe UI"', '"Kivoro Emoji"', 'sans-serif', '"Noto Color Emoji"'],
      },
    },
  },
  plugins: [],
};
