// What the main controller shares with the screens and flows it hosts, one file per port.
export * from './chat';
export * from './cloud';
export * from './controllerApi';
export * from './flows';
export * from './onboarding';
export * from './panel';
export * from './ports';
export * from './reactions';
export * from './socialRecords';
export * from './speech';
export * from './voice';
