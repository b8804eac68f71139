#pragma once
// The element database's part of the application's start-up.
//
// install_database_services() installs what the database's static library must have run once
// before the first job: the foundation's hooks into the element store, the D-code and tool
// services, and the layer, property, undo and unit services. From then on clearing the database
// starts a fresh job: no elements, an empty D-code table (only an undefined D10), default tools,
// no undo steps, no property definitions and, unless the layer settings are kept, default layer
// descriptors. It also adds the compensated routing paths' idle step to shell_hooks(). The
// application calls it before the settings file is read (the undo settings are applied by a
// settings hook it registers), in batch runs too; calling it again changes nothing.
// User-interface thread only.

void install_database_services();
