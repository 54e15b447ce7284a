// The page's root component: the main controller with the ports main.tsx built.
import type { ControllerPorts } from './controller/contracts';
import CompanionApp from './controller/CompanionApp';

export default function App({ ports }: { ports: ControllerPorts }) {
  return <CompanionApp ports={ports} />;
}
