// Validates a CycloneDX JSON bill of materials strictly against the schema of the version it
// declares (specVersion): node validate.mjs FILE. Prints "valid CycloneDX X.Y" and exits 0,
// or prints each schema error and exits 1; 2 when the file cannot be read as JSON.
import { readFileSync } from 'node:fs';
import { Spec, Validation } from '@cyclonedx/cyclonedx-library';

const file = process.argv[2];
let text;
let bom;
try {
  text = readFileSync(file, 'utf8');
  bom = JSON.parse(text);
} catch (error) {
  console.error(`${file}: ${error.message}`);
  process.exit(2);
}
const versions = Object.values(Spec.Version);
if (!versions.includes(bom.specVersion)) {
  console.error(`${file}: specVersion ${JSON.stringify(bom.specVersion)} is none of ${versions.join(', ')}`);
  process.exit(1);
}
const validator = new Validation.JsonStrictValidator(bom.specVersion);
const errors = await validator.validate(text);
if (errors !== null) {
  console.error(`${file}: not valid CycloneDX ${bom.specVersion}:`);
  console.error(JSON.stringify(errors, null, 2));
  process.exit(1);
}
console.log(`valid CycloneDX ${bom.specVersion} (strict): ${file}`);
