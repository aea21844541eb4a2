import { createRoot } from 'react-dom/client';
import '@xyflow/react/dist/style.css';
import './app/app.css';
import { App } from './app/App.jsx';

createRoot(document.getElementById('root')).render(<App />);
