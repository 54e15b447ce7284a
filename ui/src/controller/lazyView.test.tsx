import { act, useEffect, type ComponentType } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lazyView } from './lazyView';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Props = { text: string };

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement('div');
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
});

describe('lazyView', () => {
  it('draws nothing until the module is in, then the view in the same mount, and at once on a later mount', async () => {
    let mounts = 0;
    function Shown({ text }: Props) {
      useEffect(() => void (mounts += 1), []);
      return <p>{text}</p>;
    }
    let resolve: (view: ComponentType<Props>) => void = () => {};
    const load = vi.fn(() => new Promise<ComponentType<Props>>((r) => (resolve = r)));
    const { View } = lazyView(load);

    act(() => root.render(<View text="first" />));
    expect(container.innerHTML).toBe('');
    await act(async () => resolve(Shown));
    expect(container.textContent).toBe('first');
    act(() => root.render(<View text="again" />));
    expect(container.textContent).toBe('again');
    expect(mounts).toBe(1);

    act(() => root.render(<div key="other" />));
    act(() => root.render(<View text="later" />));
    expect(container.textContent).toBe('later');
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('loads again on the next mount after a failed load', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const load = vi
      .fn<() => Promise<ComponentType<Props>>>()
      .mockRejectedValueOnce(new Error('gone'))
      .mockResolvedValue(({ text }: Props) => <p>{text}</p>);
    const { View, preload } = lazyView(load);

    await act(async () => root.render(<View text="first" />));
    expect(container.innerHTML).toBe('');
    expect(error).toHaveBeenCalledWith('Failed to load a view', expect.any(Error));

    act(() => root.render(<div key="other" />));
    await act(async () => root.render(<View text="second" />));
    expect(container.textContent).toBe('second');
    await preload();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
