# The job file's package and component records fill the element database's seam at start-up
# (components/job_components.cpp): every program that links this library keeps that object.
list(APPEND CORE_LINK_OPTIONS "LINKER:--undefined=quillon_job_component_records_filled")
