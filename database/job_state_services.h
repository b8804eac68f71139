#pragma once
// Connects the layer descriptors, custom properties, step-and-repeat block ids, the undo stack and
// the whole-job unit conversion to the element store and the settings: installs their services,
// and makes clearing the database reset them (new job, open). Start-up runs it once through the
// start-up tables; calling it again changes nothing.

void install_job_state_services();

class IMessageSink;

// A run of the element database without the application (fuzz targets, benchmarks): messages go
// to `sink`, the start-up tables run, and the job state and aperture services are installed.
void start_headless_job_database(IMessageSink& sink);
