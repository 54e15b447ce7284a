// The thread tabs above the chat area: the pet's thread, then the open friend threads.
import { Bot } from 'lucide-react';
import type { FriendChat } from '../../controller/contracts';
import { t } from '../../types/language';

const tabClass = 'flex shrink-0 items-center gap-1 whitespace-nowrap rounded-full px-2 py-0.5 text-[11px] font-semibold';
const shade = (active: boolean) => (active ? 'bg-sky-500/30' : 'bg-white/10 hover:bg-white/20');

export function ThreadTabs({ chat, petName, language }: { chat: FriendChat | null; petName: string; language: string }) {
  const active = chat?.active?.id ?? null;
  return (
    <nav className="mt-1 flex shrink-0 gap-1 overflow-x-auto" data-testid="kivoro-thread-tabs">
      <button type="button" data-testid="kivoro-pet-tab" className={`${tabClass} px-3 ${shade(active === null)}`} onClick={() => chat?.showPetThread()}>
        <Bot size={13} />
        {petName}
      </button>
      {chat?.tabs.map((tab) => (
        <span key={tab.id} data-testid="kivoro-friend-tab" data-thread={`friend:${tab.id}`} className={`${tabClass} ${shade(active === tab.id)}`}>
          {tab.avatar}
          <button type="button" className="max-w-[120px] truncate" onClick={() => chat.selectTab(tab.id)}>
            {tab.name}
          </button>
          <button
            type="button"
            title={t({ id: 'Tutup tab teman', en: 'Close friend tab' }, language)}
            aria-label={t({ id: 'Tutup tab teman', en: 'Close friend tab' }, language)}
            onClick={() => chat.closeTab(tab.id)}
          >
            ×
          </button>
        </span>
      ))}
    </nav>
  );
}
