// Import structure of the web UI: who may import whom. Nothing stylistic.
const FEATURES = ['chat', 'voice', 'speech', 'reactions', 'cloud', 'settings', 'games', 'onboarding', 'panel', 'attachments', 'social'];

// Whatever sits above the shared folders: the features, the controller's own modules, the composition.
const ABOVE_SHARED = ['./src/features', './src/controller', './src/composition.ts', './src/panelOverlays.tsx', './src/App.tsx', './src/main.tsx'];

const zones = [
  // A feature never imports another feature.
  ...FEATURES.map((name) => ({
    target: `./src/features/${name}`,
    from: './src/features',
    except: [`./${name}`],
    message: 'A feature imports shared code only, never another feature.',
  })),
  // Features see the controller through its contracts only, and the core through the bridge.
  {
    target: './src/features',
    from: './src/controller',
    except: ['./contracts'],
    message: 'A feature uses the controller contracts, not its internals.',
  },
  {
    target: './src/features',
    from: ['./src/engine', './src/composition.ts', './src/panelOverlays.tsx', './src/App.tsx', './src/main.tsx'],
    message: 'A feature reaches the core through the bridge.',
  },
  // The controller gets its ports from main.tsx: it never imports the features or the composition.
  {
    target: './src/controller',
    from: ['./src/features', './src/composition.ts', './src/panelOverlays.tsx', './src/App.tsx', './src/main.tsx'],
    message: 'The controller gets its ports from main.tsx; it never imports the features or the composition.',
  },
  // Shared folders never import features or the controller's internals.
  ...['./src/bridge', './src/avatar', './src/shell', './src/styles'].map((target) => ({
    target,
    from: ABOVE_SHARED,
    message: 'Shared code never imports features or the controller.',
  })),
  {
    target: './src/controller/contracts',
    from: ['./src/features', './src/composition.ts', './src/panelOverlays.tsx', './src/App.tsx', './src/main.tsx'],
    message: 'The contracts never import features.',
  },
  {
    target: './src/controller/contracts',
    from: './src/controller',
    except: ['./contracts'],
    message: 'The contracts never import the controller internals.',
  },
  // components/ holds the UI pieces the features share (features and the controller may use
  // them); it stands on types/ and styles/ only.
  {
    target: './src/components',
    from: './src',
    except: ['./components', './types', './styles'],
    message: 'components/ imports only types/ and styles/.',
  },
  { target: './src/styles', from: './src/components', message: 'styles/ never imports components/.' },
  // types/ imports nothing of ours.
  { target: './src/types', from: './src', except: ['./types'], message: 'types/ imports nothing of ours.' },
  // The engine knows only the types; the bridge may use the engine (browser twins), the shell and the types.
  { target: './src/engine', from: './src', except: ['./engine', './types'], message: 'The engine imports only types/.' },
  {
    target: './src/bridge',
    from: './src',
    except: ['./bridge', './engine', './shell', './types'],
    message: 'The bridge imports only the engine, the shell and types/.',
  },
  { target: './src/shell', from: './src', except: ['./shell', './types'], message: 'The shell module imports only types/.' },
  { target: './src/avatar', from: './src', except: ['./avatar', './types'], message: 'The avatar imports only types/.' },
];

// testing/ holds the tests' helpers: the tests of every room may use them, nothing else.
const TESTS = ['src/**/*.test.ts', 'src/**/*.test.tsx'];
const productionZones = [...zones, { target: './src', from: './src/testing', message: 'testing/ is for the tests only.' }];
const testZones = zones.map((zone) => (zone.from === './src' ? { ...zone, except: [...zone.except, './testing'] } : zone));

// A text is chosen with `t(pair, language)` and its `{name}`s filled with `fill(text, values)`
// (types/language.ts), never inline.
const LANGUAGE = '/^(en|id)$/';
const inlineTexts = [
  ...['left', 'right'].flatMap((side) => [
    {
      selector: `ConditionalExpression[test.type='BinaryExpression'][test.${side}.value=${LANGUAGE}]`,
      message: 'Choose a text with t({ en, id }, language), or the language with languageOf().',
    },
    {
      selector: `VariableDeclarator[init.type='BinaryExpression'][init.${side}.value=${LANGUAGE}]`,
      message: 'Choose a text with t({ en, id }, language), not with a flag for English.',
    },
  ]),
  {
    selector: ":function > Identifier[name='id'] + Identifier[name='en']",
    message: 'A text pair is one { en, id } object chosen with t().',
  },
  {
    selector: "CallExpression[callee.property.name='join'][callee.object.callee.property.name='split'][callee.object.arguments.0.value=/^\\{/]",
    message: 'Fill placeholders with fill(text, values).',
  },
  {
    selector: "CallExpression[callee.property.name='join'][callee.object.callee.property.name='split'][callee.object.arguments.0.quasis.0.value.raw=/^\\{/]",
    message: 'Fill placeholders with fill(text, values).',
  },
  {
    selector: "CallExpression[callee.property.name=/^replace(All)?$/][arguments.0.value=/^\\{/]",
    message: 'Fill placeholders with fill(text, values).',
  },
  {
    selector: "CallExpression[callee.property.name=/^replace(All)?$/][arguments.0.regex.pattern=/^\\\\\\{/]",
    message: 'Fill placeholders with fill(text, values).',
  },
];

// The pet's default name is written once, in types/names.ts.
const petName = {
  selector: "Literal[value='Kivoro']",
  message: "Use DEFAULT_PET_NAME or petNameOf() (types/names.ts) for the pet's name.",
};

module.exports = {
  root: true,
  parser: '@typescript-eslint/parser',
  parserOptions: { ecmaVersion: 2022, sourceType: 'module', ecmaFeatures: { jsx: true } },
  env: { browser: true, es2022: true },
  plugins: ['import', 'react-hooks', '@typescript-eslint'],
  extends: ['plugin:@typescript-eslint/recommended'],
  settings: {
    'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js', '.mjs'] } },
  },
  rules: {
    'import/no-restricted-paths': ['error', { zones: productionZones }],
    'import/no-cycle': ['error', { ignoreExternal: true }],
    'react-hooks/rules-of-hooks': 'error',
    'react-hooks/exhaustive-deps': 'warn',
    // A field is left out of a copy by destructuring it beside the rest.
    '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
    'no-restricted-syntax': ['error', ...inlineTexts, petName],
  },
  overrides: [
    // types/ holds the default name itself.
    { files: ['src/types/**'], rules: { 'no-restricted-syntax': ['error', ...inlineTexts] } },
    // The one home of the choice and the fill; tests compute what they expect on their own.
    { files: ['src/types/language.ts', ...TESTS], rules: { 'no-restricted-syntax': 'off' } },
    { files: TESTS, rules: { 'import/no-restricted-paths': ['error', { zones: testZones }] } },
  ],
  ignorePatterns: ['dist/', 'node_modules/'],
};
