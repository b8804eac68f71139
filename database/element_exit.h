#pragma once
// The end of a process that is about to exit anyway (the unattended render): the element
// tables' destructors then leave the job's items to the system instead of freeing them one by
// one, which costs as much as a sizeable part of the import. Builds with the address or leak
// sanitizer free them all the same, so that their leak checks see every item given back.
// User-interface thread only; call it once everything the run writes has been written.
void leave_elements_to_exit();
