import { act, useEffect, type ComponentType } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lazyView } from './lazyView';
import { newTestRoot, type TestRoot } from '../testing/render';

type Props = { text: string };

let view: TestRoot;

beforeEach(() => {
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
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

    act(() => view.root.render(<View text="first" />));
    expect(view.container.innerHTML).toBe('');
    await act(async () => resolve(Shown));
    expect(view.container.textContent).toBe('first');
    act(() => view.root.render(<View text="again" />));
    expect(view.container.textContent).toBe('again');
    expect(mounts).toBe(1);

    act(() => view.root.render(<div key="other" />));
    act(() => view.root.render(<View text="later" />));
    expect(view.container.textContent).toBe('later');
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('loads again on the next mount after a failed load', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const load = vi
      .fn<() => Promise<ComponentType<Props>>>()
      .mockRejectedValueOnce(new Error('gone'))
      .mockResolvedValue(({ text }: Props) => <p>{text}</p>);
    const { View, preload } = lazyView(load);

    await act(async () => view.root.render(<View text="first" />));
    expect(view.container.innerHTML).toBe('');
    expect(error).toHaveBeenCalledWith('Failed to load a view', expect.any(Error));

    act(() => view.root.render(<div key="other" />));
    await act(async () => view.root.render(<View text="second" />));
    expect(view.container.textContent).toBe('second');
    await preload();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
