// The core's records as they cross the bridge (snake_case keys, as the core writes them).

export type Language = 'en' | 'id';

export interface AppConfig {
  language: string;
  muted: boolean;
  sound_effects_enabled: boolean;
  user_name: string | null;
  user_about: string | null;
  poddo_name: string;
  voice_profile: string;
  personality_style: string;
  communication_style: string;
  mic_input_device_id: string | null;
  speaker_output_device_id: string | null;
  output_volume: number;
  speech_rate: number;
  auto_start: boolean;
  onboarding_completed: boolean;
}

export interface WindowSettings {
  position_x: number;
  position_y: number;
  width: number;
  height: number;
  always_on_top: boolean;
  scale: number;
  opacity: number;
  updated_at: string;
  // The pet's centre in the stored window (physical px from its corner); null when not known.
  pet_x?: number | null;
  pet_y?: number | null;
}

export type ActivityState = 'idle' | 'feeding' | 'resting' | 'forced_sleep';

export interface BexoProfile {
  created_at: string;
  days_alive: number;
  bond_level: number;
  level: number;
  level_xp: number;
  level_xp_required: number;
  conversation_count: number;
  active_days: number;
  last_seen_at: string;
  milestone_data: string[];
  mood: string;
  hunger: number;
  energy: number;
  growth_stage: string;
  last_nudge_at: string;
  activity_state: string;
  activity_until: string;
  feed_cooldown_until: string;
  rest_cooldown_until: string;
  wake_pending: boolean;
  last_hunger_at: string;
  last_energy_at: string;
  active_session_started_at: string;
  last_level_decay_at: string;
  last_wellness_nudge_at: string;
}

export interface ChatMessage {
  id: number;
  role: 'user' | 'assistant' | string;
  content: string;
  emotion: string;
  created_at: string;
  // A turn only the page holds: its id comes from the page's clock, not from the core's store.
  local?: boolean;
}

export interface ChatAttachmentInput {
  id: string;
  name: string;
  kind: 'image' | 'video' | 'file' | string;
  mime_type: string;
  size_bytes: number;
  text_excerpt?: string | null;
  preview_image_data_url?: string | null;
  video_duration_sec?: number | null;
  video_width?: number | null;
  video_height?: number | null;
}

export interface BootstrapPayload {
  settings: WindowSettings;
  config: AppConfig;
  profile: BexoProfile;
  recent_messages: ChatMessage[];
  onboarding_needed: boolean;
}

export interface ChatReplyPayload {
  reply: ChatMessage;
  profile: BexoProfile;
  remembered: boolean;
}

export type PetAction = 'feed' | 'rest' | 'play';

export interface PetActionPayload {
  action: string;
  event: ChatMessage;
  profile: BexoProfile;
}

export interface ProactiveEventPayload {
  event: ChatMessage | null;
  profile: BexoProfile;
}

export interface SpeechAudioPayload {
  audio_base64: string;
  mime_type: string;
}

export interface TranscriptionReply {
  text: string;
}

// The backend's switches; a missing switch counts as on.
export interface FeatureFlags {
  openai_enabled?: boolean;
  tts_enabled?: boolean;
  status_message_en?: string | null;
  status_message_id?: string | null;
  [key: string]: unknown;
}
