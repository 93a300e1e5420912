// Unit tests start with both catalogues loaded, as a console that has shown
// both languages; the running console loads each on first use.
import { loadCatalogue, locales } from './index'

await Promise.all(locales.map(loadCatalogue))
