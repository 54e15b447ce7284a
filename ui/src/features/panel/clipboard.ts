// Copies a text: the system clipboard first, else the document's copy command.
export async function copyTextToClipboard(text: string): Promise<boolean> {
  const t = text.trim();
  if (t === '') return false;
  try {
    if (navigator.clipboard?.writeText) {
      try {
        await navigator.clipboard.writeText(t);
        return true;
      } catch {
        // Fall through to the copy command.
      }
    }
    const area = document.createElement('textarea');
    area.value = text;
    area.readOnly = true;
    area.style.position = 'fixed';
    area.style.left = '-9999px';
    area.style.top = '-9999px';
    document.body.appendChild(area);
    area.focus();
    area.select();
    try {
      return document.execCommand('copy');
    } finally {
      area.remove();
    }
  } catch {
    return false;
  }
}
