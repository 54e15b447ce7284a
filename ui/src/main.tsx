import React from 'react';
import ReactDOM from 'react-dom/client';
import App from './App';
import { ANIMATION_TICK_EVENT, RenderPathContext, REST_EVENT } from './avatar/renderPath';
import { appPorts, preloadViews } from './composition';
import { releaseHeapAtRest } from './shell/heapAtRest';
import { shellRenderPath } from './shell/shell';
import { pageRest, setPageClock, startAnimationClock } from './styles/animationClock';
import { installMotionSplit } from './styles/motionSplit';
import './styles/index.css';

// Without a GPU the shell asks for the low-power path: one animation clock at a low frame rate.
const renderPath = shellRenderPath();
if (renderPath === 'low-power') {
  if (!installMotionSplit()) window.addEventListener('load', () => installMotionSplit(), { once: true });
  setPageClock(startAnimationClock(document, undefined, undefined, () => document.dispatchEvent(new Event(ANIMATION_TICK_EVENT))));
  releaseHeapAtRest(pageRest);
  pageRest.subscribe(() => document.dispatchEvent(new CustomEvent(REST_EVENT, { detail: pageRest.resting() })));
}

const root = document.getElementById('root');
if (root) {
  ReactDOM.createRoot(root).render(
    <React.StrictMode>
      <RenderPathContext.Provider value={renderPath}>
        <App ports={appPorts} />
      </RenderPathContext.Provider>
    </React.StrictMode>,
  );
  // The panel's views are not in the first frame: they load once the page is idle, and open at once when asked for.
  window.requestIdleCallback(() => void preloadViews().catch((error) => console.error('Failed to load the panel views', error)), { timeout: 5_000 });
}
