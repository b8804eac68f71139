#include "database/TEXT_BLOCK.h"

#include "database/db_services.h"

void destroy_text_block(TEXT_BLOCK* block) {
    if (!block)
        return;
    free_block_list(block);
    g_db_services.free_props(block->props);
    delete block;
}
