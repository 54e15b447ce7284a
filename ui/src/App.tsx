// The page's root component: the main controller.
import CompanionApp from './controller/CompanionApp';

export default function App() {
  return <CompanionApp />;
}
