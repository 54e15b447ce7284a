/// <reference types="vitest" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The page runs in Qt WebEngine 6.4 (Chromium 102) from a custom scheme,
// where fetch() of our own assets fails: no fetch-based preload polyfill.
export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        // The React runtime in a chunk of its own, beside the app's code.
        manualChunks: (id) => (/[\\/]node_modules[\\/](react|react-dom|scheduler)[\\/]/.test(id) ? 'react' : undefined),
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    // A bound for a loaded two-core machine, not a measure: a test that hangs still ends.
    testTimeout: 30000,
  },
});
