-- Every stock line marks all products as moved; the few rows not yet marked are found
-- through this index, so the mark costs nothing once it is set.
CREATE INDEX mst_product_not_moved ON mst_product (prd_code) WHERE NOT upd_trn_status;
