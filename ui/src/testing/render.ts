// A React root for the component tests: a container on the page with a root in it, taken down
// by the test.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';

// act() expects a test environment that says so.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface TestRoot {
  readonly container: HTMLDivElement;
  readonly root: Root;
  // Unmounts what the root shows; the container takes a new root.
  unmount(): void;
  // Unmounts and takes the container off the page.
  remove(): void;
}

export function newTestRoot(): TestRoot {
  const container = document.body.appendChild(document.createElement('div'));
  let root = createRoot(container);
  return {
    container,
    get root() {
      return root;
    },
    unmount() {
      act(() => root.unmount());
      root = createRoot(container);
    },
    remove() {
      act(() => root.unmount());
      container.remove();
    },
  };
}
