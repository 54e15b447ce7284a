// What a drag carries, and the files of a drop without repeats.

interface DragData {
  files?: ArrayLike<File> | null;
  items?: ArrayLike<{ kind: string; getAsFile(): File | null }> | null;
  types?: ArrayLike<string> | null;
}

export function dragHasFiles(data: DragData | null | undefined): boolean {
  if (!data) return false;
  if ((data.files?.length ?? 0) > 0) return true;
  if (Array.from(data.items ?? []).some((item) => item.kind === 'file')) return true;
  return Array.from(data.types ?? []).some((raw) => {
    const t = String(raw).toLowerCase();
    return t === 'files' || t.includes('file') || t === 'public.file-url';
  });
}

export function filesFromDrop(data: DragData | null | undefined): File[] {
  if (!data) return [];
  const found: File[] = [];
  const keys = new Set<string>();
  const add = (file: File | null) => {
    if (!file) return;
    const key = `${file.name}:${file.size}:${file.lastModified}:${file.type}`;
    if (keys.has(key)) return;
    keys.add(key);
    found.push(file);
  };
  Array.from(data.files ?? []).forEach(add);
  for (const item of Array.from(data.items ?? [])) {
    if (item.kind === 'file') add(item.getAsFile());
  }
  return found;
}
